/*
 * Builds JSON fragments as wide strings: jsonString quotes and escapes one text, and numbers uses
 * joined to lay out a list.
 */
#include "text/json.h"

#include <cwchar>

namespace piecetool {

std::wstring joined(const std::vector<std::wstring>& parts, const std::wstring& separator) {
  std::wstring text;
  // The separator goes before each part but the first, so an empty list gives an empty text, and
  // numbers gives "[]".
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? L"" : separator) + parts[i];
  return text;
}

std::wstring jsonString(const std::wstring& text) {
  std::wstring quoted = L"\"";
  for (wchar_t unit : text) {
    switch (unit) {
      case L'"': quoted += L"\\\""; break;
      case L'\\': quoted += L"\\\\"; break;
      case L'\n': quoted += L"\\n"; break;
      case L'\r': quoted += L"\\r"; break;
      case L'\t': quoted += L"\\t"; break;
      default:
        if (unit < 0x20) {
          wchar_t escaped[8];
          swprintf(escaped, 8, L"\\u%04x", static_cast<unsigned>(unit));
          quoted += escaped;
        } else {
          quoted += unit;
        }
    }
  }
  return quoted + L"\"";
}

// A text, or null where it is empty.
std::wstring jsonOrNull(const std::wstring& text) { return text.empty() ? L"null" : jsonString(text); }

std::wstring numbers(const std::vector<int>& values) {
  std::vector<std::wstring> parts;
  for (int value : values) parts.push_back(std::to_wstring(value));
  return L"[" + joined(parts, L", ") + L"]";
}

}  // namespace piecetool
