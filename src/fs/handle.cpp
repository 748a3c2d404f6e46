/*
 * Wraps the Win32 calls that close or delete through a handle; after a false, GetLastError still
 * holds the reason for the caller.
 */
#include "fs/handle.h"

#include <windows.h>

namespace piecefile::fs {

bool closeFileHandle(RawHandle handle) noexcept { return CloseHandle(handle) != 0; }
bool closeFindHandle(RawHandle handle) noexcept { return FindClose(handle) != 0; }

bool markForDeletion(RawHandle handle) noexcept {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace piecefile::fs
