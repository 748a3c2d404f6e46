/*
 * Converts host bytes to UTF-16 in two passes, one to measure and one to fill.
 */
#include "fs/ansi.h"

#include <windows.h>

#include <climits>

namespace piecefile::fs {

Result<Text> textFromAnsi(std::string_view bytes) noexcept {
  Text text;
  if (bytes.empty()) return text;
  if (bytes.size() > INT_MAX) return FailureKind::OutOfMemory;
  // Asked on each conversion, because a host can switch its file calls between the two code pages.
  const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int length = static_cast<int>(bytes.size());
  // The explicit length keeps a terminator out of the count; resize adds its own.
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (units <= 0 || !text.resize(static_cast<std::size_t>(units))) return FailureKind::OutOfMemory;
  if (MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), units) != units)
    return FailureKind::OutOfMemory;
  return text;
}

}  // namespace piecefile::fs
