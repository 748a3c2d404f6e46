#include "platform/arguments.h"

#include <windows.h>

namespace piecetool {

unsigned ansiCodePage() { return GetACP(); }

std::optional<std::string> toAnsiExactly(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const UINT codePage = GetACP();
  // UTF-8 takes no default character (the call fails when one is asked for); a lone
  // surrogate is its only text that cannot be converted.
  const bool utf8 = codePage == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
  const int size = WideCharToMultiByte(codePage, flags, text.data(), length, nullptr, 0, nullptr, usedDefaultOut);
  if (size <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (WideCharToMultiByte(codePage, flags, text.data(), length, &bytes[0], size, nullptr, usedDefaultOut) != size ||
      usedDefault)
    return std::nullopt;
  // Read back as the library reads it: a mapping the flags let through would show here
  // as another name.
  const int back = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  std::wstring again(static_cast<std::size_t>(back > 0 ? back : 0), L'\0');
  if (back <= 0 || MultiByteToWideChar(codePage, 0, bytes.data(), size, &again[0], back) != back || again != text)
    return std::nullopt;
  return bytes;
}

}  // namespace piecetool
