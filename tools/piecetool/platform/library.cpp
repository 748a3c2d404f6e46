#include "platform/library.h"

#include <windows.h>

#include "common/error_words.h"

namespace piecetool {

namespace {

std::wstring besideSelf(const wchar_t* name) {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

bool loadLibrary(Library& library, std::wstring& problem) {
  const std::wstring dll = besideSelf(L"piecefile.dll");
  HMODULE module = LoadLibraryW(dll.c_str());
  if (module == nullptr) {
    problem = L"cannot load piecefile.dll beside piecetool.exe: " + piecefile_tools::errorWords(GetLastError());
    return false;
  }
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

}  // namespace piecetool
