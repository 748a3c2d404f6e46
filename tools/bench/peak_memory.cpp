// Runs a program and reports, once it has ended, the peak working set Windows counted for
// it: the benchmarks' measure of memory under Wine, where the Linux process sizes do not
// show the Windows program's.
//
//   peak_memory PROGRAM [ARGUMENTS...]
//
// prints "peak working set: N MiB" on standard error (the largest seen, asked every
// 10 ms) and exits with the program's status.
#include <windows.h>

#include <psapi.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  std::wstring line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) return 2;
  // Asked while it runs: Wine keeps no counters for a process that has ended.
  SIZE_T peak = 0;
  do {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters) && counters.PeakWorkingSetSize > peak)
      peak = counters.PeakWorkingSetSize;
  } while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  std::fwprintf(stderr, L"peak working set: %.1f MiB\n", peak / 1048576.0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
