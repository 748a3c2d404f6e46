#pragma once
// The pieces of check --json: strings escaped as JSON wants them, lists of numbers.
#include <string>
#include <vector>

namespace piecetool {

std::wstring joined(const std::vector<std::wstring>& parts, const std::wstring& separator);
std::wstring jsonString(const std::wstring& text);
// A text, or null where it is empty.
std::wstring jsonOrNull(const std::wstring& text);
std::wstring numbers(const std::vector<int>& values);

}  // namespace piecetool
