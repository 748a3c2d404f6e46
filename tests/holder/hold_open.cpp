// Another program that has a file open, as a viewer or an editor has it, for the shell
// tests of piecetool:
//
//   hold_open FILE ACCESS SHARING READY
//
// opens FILE for ACCESS (read, or write: read and write) sharing what SHARING lists (r
// read, w write, d delete; - nothing), then makes the file READY, so that a test knows the
// file is held before it starts the program under test; it lets go once READY is removed
// (or after a minute, so that a test that fails leaves nothing behind). Exit status 1 when
// FILE cannot be opened, 2 on a usage error.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) return 2;
  DWORD access = GENERIC_READ;
  if (std::wcscmp(argv[2], L"write") == 0) access |= GENERIC_WRITE;
  else if (std::wcscmp(argv[2], L"read") != 0) return 2;
  DWORD sharing = 0;
  for (const wchar_t* letter = argv[3]; *letter != L'\0'; ++letter) {
    if (*letter == L'r') sharing |= FILE_SHARE_READ;
    else if (*letter == L'w') sharing |= FILE_SHARE_WRITE;
    else if (*letter == L'd') sharing |= FILE_SHARE_DELETE;
    else if (*letter != L'-') return 2;
  }
  HANDLE file = CreateFileW(argv[1], access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HANDLE ready = CreateFileW(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  CloseHandle(ready);
  for (int waited = 0; waited < 60000 && GetFileAttributesW(argv[4]) != INVALID_FILE_ATTRIBUTES; waited += 20) Sleep(20);
  CloseHandle(file);
  return 0;
}
