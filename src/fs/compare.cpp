/*
 * Compares by unit value, not by the user's locale.
 */
#include "fs/compare.h"

#include <windows.h>

#include <climits>

namespace piecefile::fs {

int compareIgnoringCase(TextView a, TextView b) noexcept {
  const int aLength = static_cast<int>(a.size() < INT_MAX ? a.size() : INT_MAX);
  const int bLength = static_cast<int>(b.size() < INT_MAX ? b.size() : INT_MAX);
  // Windows answers 1, 2 or 3 for less, equal or greater; subtracting 2 gives -1, 0 or 1.
  return CompareStringOrdinal(a.data(), aLength, b.data(), bLength, TRUE) - CSTR_EQUAL;
}

}  // namespace piecefile::fs
