#pragma once
// Text for the user: to a console exactly as UTF-16 (so every file name shows as it is),
// elsewhere (a file, a pipe) as UTF-8.
#include <string>

namespace piecetool {

enum class Stream { Out, Err };

void write(Stream stream, const std::wstring& text);

// Whether the stream is a console, where a status line can be rewritten in place.
bool isConsole(Stream stream);

// UTF-16 as UTF-8 and back; text in the code page of the ANSI file calls as UTF-16, read as the
// library reads its arguments.
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);
std::wstring fromAnsi(const std::string& text);

}  // namespace piecetool
