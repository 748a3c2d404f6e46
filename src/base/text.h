#pragma once
// UTF-16 text, as Windows names files. Text owns its units and, like List, reports a
// memory shortage as a value; TextView (std::wstring_view) looks at units owned elsewhere.
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "base/failure.h"

namespace piecefile {

using TextView = std::wstring_view;

class Text {
 public:
  Text() noexcept = default;
  ~Text();
  Text(Text&& other) noexcept;
  Text& operator=(Text&& other) noexcept;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;

  [[nodiscard]] bool append(TextView more) noexcept;
  [[nodiscard]] bool append(wchar_t unit) noexcept { return append(TextView(&unit, 1)); }
  // Makes the text size units long; units beyond the old size are undefined until written
  // through data(). For Win32 calls that fill a buffer.
  [[nodiscard]] bool resize(std::size_t size) noexcept;

  wchar_t* data() noexcept { return data_; }
  const wchar_t* c_str() const noexcept { return data_ != nullptr ? data_ : L""; }
  TextView view() const noexcept { return TextView(c_str(), size_); }
  operator TextView() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

 private:
  [[nodiscard]] bool reserve(std::size_t capacity) noexcept;

  wchar_t* data_ = nullptr;  // NUL-terminated whenever it is not null
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // units, not counting the terminator
};

// The parts one after another, as one new text.
Result<Text> join(std::initializer_list<TextView> parts) noexcept;

// The units of text from `from`, at most `count` of them; never past its end. Unlike
// std::wstring_view::substr, it cannot throw.
inline TextView slice(TextView text, std::size_t from, std::size_t count = TextView::npos) noexcept {
  if (from > text.size()) from = text.size();
  if (count > text.size() - from) count = text.size() - from;
  return TextView(text.data() + from, count);
}

inline bool startsWith(TextView text, TextView prefix) noexcept {
  return text.size() >= prefix.size() && TextView(text.data(), prefix.size()) == prefix;
}

}  // namespace piecefile
