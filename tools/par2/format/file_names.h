#pragma once
// The names a PAR2 file gives its files are someone else's choice: one is used only when
// it is a single bare file name that Windows stores as exactly those characters, so that
// the path made from it is the directory plus that name and nothing else. No platform
// calls: the rules are Win32's, written out.
#include <string>

namespace par2 {

enum class NameProblem {
  None,
  Empty,               // no name, or "." or ".."
  NotUtf8,             // bytes that are no UTF-8 text
  Path,                // a "\", "/" or ":": another directory, a drive or a stream
  Nul,                 // a NUL inside: Win32 ends the name there
  Forbidden,           // a control character or one of < > " | ? *
  TrailingDotOrBlank,  // Win32 drops them, and names another file
  Device,              // CON, PRN, AUX, NUL, COM1, LPT1, ... with any extension
  TooLong,             // more than 255 UTF-16 units, longer than any Windows name
};

NameProblem checkBareName(const std::string& utf8);

// The UTF-16 units of a UTF-8 text, or false for bytes that are no UTF-8 (overlong forms,
// surrogates, values past U+10FFFF included).
bool utf8ToUtf16(const std::string& utf8, std::u16string& units);

// The longest name a Windows file system takes in one directory entry.
constexpr std::size_t kLongestName = 255;
// ... and so the most bytes such a name takes in UTF-8.
constexpr std::size_t kLongestNameBytes = 3 * kLongestName;

}  // namespace par2
