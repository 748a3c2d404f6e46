/*
 * Loads piecefile.dll from the directory of the running program, finds its two exports and reads
 * version numbers from loaded modules. The module is not freed here, since the function pointers
 * in Library are valid only while it stays loaded.
 */
#include "platform/library.h"

#include <windows.h>

#include <vector>

#include "common/error_words.h"

namespace piecetool {

namespace {

std::wstring besideSelf(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  // Keeps everything up to and including the last separator: "C:\t\piecetool.exe" becomes "C:\t\"
  // plus name.
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

HMODULE loadBesideSelf(std::wstring& why) {
  const std::wstring dll = besideSelf(L"piecefile.dll");
  HMODULE module = LoadLibraryW(dll.c_str());
  // The error code is read at once, before another call can change it.
  if (module == nullptr) why = piecefile_tools::errorWords(GetLastError());
  return module;
}

bool loadLibrary(Library& library, std::wstring& problem) {
  std::wstring why;
  HMODULE module = loadBesideSelf(why);
  if (module == nullptr) {
    problem = L"cannot load piecefile.dll beside piecetool.exe: " + why;
    return false;
  }
  // Set before the exports are checked, so a false return can leave module filled in; callers must
  // go by the return value.
  library.module = module;
  library.divide =
      reinterpret_cast<piecefile_divide_fn>(reinterpret_cast<void*>(GetProcAddress(module, "_DIVIDEFILE")));
  library.assemble =
      reinterpret_cast<piecefile_assemble_fn>(reinterpret_cast<void*>(GetProcAddress(module, "_ASSEMBLEFILE")));
  if (library.divide == nullptr || library.assemble == nullptr) {
    problem = L"cannot use piecefile.dll beside piecetool.exe: it lacks the export _DIVIDEFILE or _ASSEMBLEFILE";
    return false;
  }
  return true;
}

std::optional<std::wstring> versionOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length == MAX_PATH) return std::nullopt;
  DWORD unused = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &unused);
  if (size == 0) return std::nullopt;
  std::vector<unsigned char> info(size);
  if (!GetFileVersionInfoW(path, 0, size, info.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) ||
      fixedLength < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  // Each DWORD packs two numbers: 0x00010002 and 0x00030004 give "1.2.3", and the fourth is left
  // out.
  return std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwFileVersionMS)) +
         L"." + std::to_wstring(HIWORD(fixed->dwFileVersionLS));
}

}  // namespace piecetool
