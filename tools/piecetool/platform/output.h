#pragma once
// Text for the user: to a console exactly as UTF-16 (so every file name shows as it is),
// elsewhere (a file, a pipe) as UTF-8.
#include <string>

#include "common/utf8.h"

namespace piecetool {

enum class Stream { Out, Err };

void write(Stream stream, const std::wstring& text);

// One of piecetool's own messages on standard error: "piecetool: " + message, a line. Every
// message says the file, set or directory it is about, and why.
void say(const std::wstring& message);

// Whether the stream is a console, where a status line can be rewritten in place.
bool isConsole(Stream stream);

// UTF-8, in which piecetool writes where no console is, and the names of checksum files
// and PAR2 files are read.
using piecefile_tools::fromUtf8;
using piecefile_tools::toUtf8;

// Text in the code page of the ANSI file calls as UTF-16, read as the library reads its
// arguments.
std::wstring fromAnsi(const std::string& text);

}  // namespace piecetool
