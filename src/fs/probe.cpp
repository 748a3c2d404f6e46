#include "fs/probe.h"

#include <windows.h>

#include "fs/last_error.h"

namespace piecefile::fs {

Result<Probe> probe(const Path& path) noexcept {
  if (!path.usable()) return FailureKind::FCreateError;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    auto ticks = [](const FILETIME& time) { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    return Probe{true, data.dwFileAttributes, {ticks(data.ftCreationTime), ticks(data.ftLastAccessTime)}};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Probe{};
  return lastFailure(FailureKind::FCreateError);
}

}  // namespace piecefile::fs
