/*
 * Keeps UTF-16 units in one malloc block and reports a memory shortage as a value. append and
 * resize both get their room from reserve, then set the size and write the terminator; reserve
 * alone does neither. join measures its parts first, so it allocates once and then copies.
 */
#include "base/text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace piecefile {

Text::~Text() { std::free(data_); }

Text::Text(Text&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Text& Text::operator=(Text&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

bool Text::reserve(std::size_t capacity) noexcept {
  // The null test makes even reserve(0) allocate, so that an empty text has a place for its
  // terminator.
  if (data_ != nullptr && capacity <= capacity_) return true;
  if (capacity >= SIZE_MAX / sizeof(wchar_t) - 1) return false;
  // A failed realloc leaves the old block alone, so the text is unchanged when this returns false.
  auto* grown = static_cast<wchar_t*>(std::realloc(data_, (capacity + 1) * sizeof(wchar_t)));
  if (grown == nullptr) return false;
  data_ = grown;
  capacity_ = capacity;
  return true;
}

bool Text::append(TextView more) noexcept {
  // Bounding the new size here keeps the doubling below from overflowing.
  if (more.size() > SIZE_MAX / 4 - size_) return false;
  if (size_ + more.size() > capacity_ || data_ == nullptr) {
    // With 10 units held and 30 more to add, 16 doubles to 32 and then to 64.
    std::size_t capacity = capacity_ < 16 ? 16 : capacity_;
    while (capacity < size_ + more.size()) capacity *= 2;
    if (!reserve(capacity)) return false;
  }
  if (!more.empty()) std::memcpy(data_ + size_, more.data(), more.size() * sizeof(wchar_t));
  size_ += more.size();
  data_[size_] = L'\0';
  return true;
}

bool Text::resize(std::size_t size) noexcept {
  if (!reserve(size)) return false;
  size_ = size;
  data_[size_] = L'\0';
  return true;
}

Result<Text> join(std::initializer_list<TextView> parts) noexcept {
  Text joined;
  std::size_t size = 0;
  for (TextView part : parts) size += part.size();
  if (!joined.resize(size)) return FailureKind::OutOfMemory;
  std::size_t at = 0;
  for (TextView part : parts) {
    if (!part.empty()) std::memcpy(joined.data() + at, part.data(), part.size() * sizeof(wchar_t));
    at += part.size();
  }
  return joined;
}

}  // namespace piecefile
