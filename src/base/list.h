#pragma once
// A growing array that reports a memory shortage as a value: push() and reserve() say
// false when the memory runs out, and the list stays as it was. The standard containers
// can only raise std::bad_alloc, which a library built without exceptions cannot catch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace piecefile {

template <typename T>
class List {
 public:
  List() noexcept = default;
  ~List() { release(); }
  List(List&& other) noexcept
      : items_(std::exchange(other.items_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  List& operator=(List&& other) noexcept {
    if (this != &other) {
      release();
      items_ = std::exchange(other.items_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  [[nodiscard]] bool reserve(std::size_t capacity) noexcept {
    if (capacity <= capacity_) return true;
    if (capacity > SIZE_MAX / sizeof(T)) return false;
    T* grown = static_cast<T*>(std::malloc(capacity * sizeof(T)));
    if (grown == nullptr) return false;
    for (std::size_t i = 0; i < size_; ++i) {
      new (grown + i) T(std::move(items_[i]));
      items_[i].~T();
    }
    std::free(items_);
    items_ = grown;
    capacity_ = capacity;
    return true;
  }

  [[nodiscard]] bool push(T&& item) noexcept {
    if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : capacity_ * 2)) return false;
    new (items_ + size_) T(std::move(item));
    ++size_;
    return true;
  }

  // Puts item at position at (at most size()), moving the items from there one on.
  [[nodiscard]] bool insert(std::size_t at, T&& item) noexcept {
    if (size_ == capacity_ && !reserve(capacity_ < 8 ? 8 : capacity_ * 2)) return false;
    new (items_ + size_) T(std::move(item));
    for (std::size_t i = size_; i > at; --i) std::swap(items_[i], items_[i - 1]);
    ++size_;
    return true;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  T& operator[](std::size_t at) noexcept { return items_[at]; }
  const T& operator[](std::size_t at) const noexcept { return items_[at]; }
  T* begin() noexcept { return items_; }
  T* end() noexcept { return items_ + size_; }
  const T* begin() const noexcept { return items_; }
  const T* end() const noexcept { return items_ + size_; }

 private:
  void release() noexcept {
    for (std::size_t i = 0; i < size_; ++i) items_[i].~T();
    std::free(items_);
    items_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace piecefile
