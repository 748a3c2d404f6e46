/*
 * Runs shell commands on the Linux side of Wine and collects their output through a marker file in
 * the Windows temporary directory. The constructor translates the marker's path, wraps the command
 * in a script and starts it. Then wait() polls for the marker and reads it, and the destructor
 * deletes it. The one-shot helper does all this for a single command and turns exceptions into
 * false.
 */
#include "support/unix.h"

#include <windows.h>

#include <stdexcept>

namespace testing_support {

std::string unixPath(const std::string& windowsPath) {
  using Convert = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) throw std::runtime_error("not running under Wine");
  const std::wstring wide(windowsPath.begin(), windowsPath.end());
  char* converted = convert(wide.c_str());
  if (converted == nullptr) throw std::runtime_error("no Linux path for " + windowsPath);
  std::string path = converted;
  // Wine allocates the returned string on the process heap, so it is freed there once copied.
  HeapFree(GetProcessHeap(), 0, converted);
  return path;
}

// Wine hands back no process handle that can be waited on for a Linux program, so the
// command writes its output to a marker file when it is done, and that is waited for.
UnixJob::UnixJob(const std::string& command) {
  char temp[MAX_PATH];
  if (GetTempPathA(MAX_PATH, temp) == 0) throw std::runtime_error("no temporary directory");
  static unsigned counter = 0;  // test-side only: several jobs in one process
  marker_ = std::string(temp) + "pfunix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) +
            ".done";
  const std::string unixMarker = unixPath(marker_);
  // Output collects in a .part file that is renamed only after the command ends, so the marker
  // never shows up half written. The semicolon lets the rename happen even when the command fails.
  const std::string script = "(" + command + ") > '" + unixMarker + ".part'; mv '" + unixMarker + ".part' '" +
                             unixMarker + "'";
  std::wstring line = L"/bin/sh -c \"";
  for (char c : script) {
    if (c == '"' || c == '\\') line += L'\\';
    line += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  line += L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    throw std::runtime_error("cannot start /bin/sh");
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

UnixJob::~UnixJob() { DeleteFileA(marker_.c_str()); }

bool UnixJob::wait() {
  // 3000 rounds of 10 ms make up the 30 seconds.
  for (int waited = 0; waited < 3000; ++waited) {
    HANDLE file = CreateFileA(marker_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char buffer[4096];
      DWORD got = 0;
      output_.clear();
      while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) output_.append(buffer, got);
      CloseHandle(file);
      return true;
    }
    Sleep(10);
  }
  return false;
}

bool runUnix(const std::string& command) {
  try {
    UnixJob job(command);
    return job.wait();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace testing_support
