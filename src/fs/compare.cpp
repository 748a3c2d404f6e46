/*
 * Compares and trims file names without copying them, and detects Wine by an ntdll export.
 */
#include "fs/compare.h"

#include <windows.h>

#include <climits>

namespace piecefile::fs {

int compareIgnoringCase(TextView a, TextView b) noexcept {
  const int aLength = static_cast<int>(a.size() < INT_MAX ? a.size() : INT_MAX);
  const int bLength = static_cast<int>(b.size() < INT_MAX ? b.size() : INT_MAX);
  // The call answers 1, 2 or 3, so this gives -1, 0 or 1; its failure value 0 becomes -2, read as
  // "before".
  return CompareStringOrdinal(a.data(), aLength, b.data(), bLength, TRUE) - CSTR_EQUAL;
}

TextView withoutTrailingDotsAndBlanks(TextView name) noexcept {
  // "x. ." ends as "x"; ".." ends empty.
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == L'.' || name[end - 1] == L' ')) --end;
  return slice(name, 0, end);
}

bool namesLoseTrailingDotsAndBlanks() noexcept {
  // Wine's own ntdll says what it is; Windows' has no such export.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace piecefile::fs
