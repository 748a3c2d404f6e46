#pragma once
// The directory arguments of the exports. They are checked on their bytes, exactly as
// the host gave them, and only then turned into the UTF-16 directories the bodies use.
#include <string_view>

#include "base/failure.h"
#include "base/text.h"
#include "fs/path.h"

namespace piecefile {

// The argument's bytes with every byte of value 32 or less (blanks and control bytes)
// trimmed from both ends; empty for NULL. Bytes of 127 and above are never trimmed.
std::string_view trimmedDirectory(const char* argument) noexcept;

// A trimmed, non-empty argument as a directory: read in the code page of the ANSI file
// calls, then ending in "\" (one is appended unless the last character is already one;
// "/" does not count). The only failure is running out of memory.
Result<Text> directoryText(std::string_view trimmed) noexcept;

// A trimmed, non-empty argument as the directory of a call: its text, made absolute now,
// once for the whole call, against the current directory the resolver read when the call
// started (see fs::Directory).
Result<fs::Directory> callDirectory(std::string_view trimmed, const fs::Directory::Resolver& resolver) noexcept;

}  // namespace piecefile
