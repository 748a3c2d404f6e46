// leave_temporary DIRECTORY BYTES [READY]: makes a temporary output in DIRECTORY exactly as
// the library makes one among other people's files (fs::TempOutput, with its mark), writes
// BYTES into it, and then either ends as a killed call ends, leaving it behind, or, given
// READY, creates READY and holds the temporary, as a running call does, until READY is
// removed. Through the library's own calls, so that whatever its mark is, the leftover is
// the one a stopped call leaves.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fs/path.h"
#include "fs/temp_output.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  auto directory = piecefile::fs::Directory::resolve(argv[1]);
  if (!directory) return 3;
  auto output = piecefile::fs::TempOutput::create(*directory);
  if (!output) return 4;
  const std::vector<char> bytes(static_cast<std::size_t>(std::wcstoull(argv[2], nullptr, 10)), 'x');
  if (!bytes.empty() && !output->write(bytes.data(), bytes.size())) return 5;
  if (argc >= 4) {
    HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 6;
    CloseHandle(ready);
    while (GetFileAttributesW(argv[3]) != INVALID_FILE_ATTRIBUTES) Sleep(10);
    return 0;  // the temporary deletes itself, as a call's does when it ends
  }
  // As a killed call: no destructor runs.
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}
