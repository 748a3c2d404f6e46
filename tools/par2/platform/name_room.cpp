/*
 * Measures a name against a byte limit under Wine and passes every name elsewhere; which of the
 * two holds is found once per process.
 */
#include "par2/platform/name_room.h"

#include <windows.h>

#include "common/utf8.h"

namespace par2 {

namespace {

constexpr std::size_t kUnixNameBytes = 255;

bool underWine() {
  // Wine's own ntdll says what it is; Windows' has no such export.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

std::wstring nameWontFit(const std::wstring& name) {
  static const bool wine = underWine();
  if (!wine) return std::wstring();
  // The limit is in bytes, not UTF-16 units: 100 characters of three bytes each make 300 and are
  // refused.
  const std::size_t bytes = piecefile_tools::toUtf8(name).size();
  if (bytes <= kUnixNameBytes) return std::wstring();
  return name + L" cannot be made here: its name is " + std::to_wstring(bytes) +
         L" bytes of UTF-8, and under Wine a name holds at most " + std::to_wstring(kUnixNameBytes);
}

}  // namespace par2
