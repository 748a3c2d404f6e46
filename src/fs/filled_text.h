#pragma once
// Included by the file layer's .cpp files only: it needs windows.h.
#include <windows.h>

#include "base/failure.h"
#include "base/text.h"
#include "fs/last_error.h"

namespace piecefile::fs {

// The text a Win32 call of the GetFullPathNameW kind fills: given room for `room` units, it
// writes them and says how many (terminator excluded), or says the room it needs
// (terminator included), or 0 on failure. An empty text when it fails, or when the answer
// keeps growing (the current directory changing under us).
template <typename Fill>
Result<Text> filledText(Fill&& fill) noexcept {
  Text filled;
  DWORD capacity = MAX_PATH;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!filled.resize(capacity)) return FailureKind::OutOfMemory;
    const DWORD length = fill(capacity + 1, filled.data());
    if (length == 0) {
      if (lastErrorIsMemory()) return FailureKind::OutOfMemory;
      return Text();
    }
    if (length <= capacity) {
      if (!filled.resize(length)) return FailureKind::OutOfMemory;
      return filled;
    }
    capacity = length;
  }
  return Text();
}

}  // namespace piecefile::fs
