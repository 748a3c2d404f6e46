#pragma once
#include <string>

namespace piecefile {

// A directory argument as the bodies use it: blanks and control bytes trimmed from
// both ends, then empty, or ending in exactly the backslash the caller gave or one
// appended. NULL reads as empty. Only a backslash that is a character of its own
// counts: in a double-byte code page the trail byte 0x5C of a character does not.
std::string normaliseDirectory(const char* text);

}  // namespace piecefile
