#pragma once

namespace piecefile::fs {

// Whether a byte starts a double-byte character in the system's ANSI code page.
bool isLeadByte(char byte);

}  // namespace piecefile::fs
