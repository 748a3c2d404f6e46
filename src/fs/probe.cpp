/*
 * Looks a path up by its attributes alone, opening no handle, and sorts the answer into present,
 * absent or failed.
 */
#include "fs/probe.h"

#include <windows.h>

#include "fs/last_error.h"

namespace piecefile::fs {

Result<Probe> probe(const Path& path) noexcept {
  if (!path.usable()) return FailureKind::FCreateError;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return Probe{true, attributes};
  // Read first, before another call can replace it.
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Probe{};
  return lastFailure(FailureKind::FCreateError);
}

}  // namespace piecefile::fs
