/*
 * Sorts the thread's last Win32 error into memory shortage or the caller's own kind; ask before
 * another Win32 call overwrites it.
 */
#include "fs/last_error.h"

#include <windows.h>

namespace piecefile::fs {

bool lastErrorIsMemory() noexcept {
  switch (GetLastError()) {
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_COMMITMENT_LIMIT:
      return true;
    default:
      return false;
  }
}

FailureKind lastFailure(FailureKind operation) noexcept {
  return lastErrorIsMemory() ? FailureKind::OutOfMemory : operation;
}

}  // namespace piecefile::fs
