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
  HeapFree(GetProcessHeap(), 0, converted);
  return path;
}

bool runUnix(const std::string& command) {
  // Wine hands back no process handle that can be waited on for a Linux program, so the
  // command leaves a marker file when it is done, and that is waited for.
  char temp[MAX_PATH];
  if (GetTempPathA(MAX_PATH, temp) == 0) return false;
  const std::string marker = std::string(temp) + "pfunix-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount()) + ".done";
  const std::string script = "(" + command + "); echo done > '" + unixPath(marker) + "'";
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
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int waited = 0; waited < 3000; ++waited) {
    if (GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES) {
      DeleteFileA(marker.c_str());
      return true;
    }
    Sleep(10);
  }
  return false;
}

}  // namespace testing_support
