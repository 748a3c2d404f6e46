// What a stopped call of the library leaves, made for the shell tests of piecetool:
//
//   mark_leftover PATH...
//
// marks each file or directory as the library marks what it makes among other people's
// files, with the library's own code. Exit status 1 when one cannot be marked.
#include <windows.h>

#include "fs/mark.h"

int wmain(int argc, wchar_t** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    HANDLE handle = CreateFileW(argv[i], FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    FILE_BASIC_INFO basic;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !piecefile::fs::markAsOurs(handle, basic.FileAttributes))
      status = 1;
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  return status;
}
