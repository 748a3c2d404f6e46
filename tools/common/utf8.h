#pragma once
// UTF-16 as UTF-8 and back, as Windows converts them: the tools' messages, the names in
// PAR2 files and the lines of checksum files are UTF-8.
#include <string>

namespace piecefile_tools {

std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& text);

}  // namespace piecefile_tools
