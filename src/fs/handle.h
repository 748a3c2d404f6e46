#pragma once
// Owners of Win32 handles: each closes its handle on every path out of a scope.
#include <windows.h>

#include <utility>

namespace piecefile::fs {

template <typename Traits>
class UniqueHandle {
 public:
  using Raw = typename Traits::Raw;

  UniqueHandle() = default;
  explicit UniqueHandle(Raw raw) : raw_(raw) {}
  UniqueHandle(UniqueHandle&& other) noexcept : raw_(std::exchange(other.raw_, Traits::invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      raw_ = std::exchange(other.raw_, Traits::invalid());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  Raw get() const { return raw_; }
  explicit operator bool() const { return raw_ != Traits::invalid(); }

  // Closes now and says whether the close succeeded; a later destruction does nothing.
  bool reset() {
    if (raw_ == Traits::invalid()) return true;
    return Traits::close(std::exchange(raw_, Traits::invalid()));
  }

 private:
  Raw raw_ = Traits::invalid();
};

struct FileTraits {
  using Raw = HANDLE;
  static Raw invalid() { return INVALID_HANDLE_VALUE; }
  static bool close(Raw h) { return CloseHandle(h) != 0; }
};

struct FindTraits {
  using Raw = HANDLE;
  static Raw invalid() { return INVALID_HANDLE_VALUE; }
  static bool close(Raw h) { return FindClose(h) != 0; }
};

using UniqueFile = UniqueHandle<FileTraits>;
using UniqueFind = UniqueHandle<FindTraits>;

}  // namespace piecefile::fs
