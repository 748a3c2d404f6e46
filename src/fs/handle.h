#pragma once
// Owners of Win32 handles: each closes its handle on every path out of a scope. Handles
// are held as void*, so the callers of the file layer never need windows.h.
#include <cstdint>
#include <utility>

namespace piecefile::fs {

using RawHandle = void*;

// INVALID_HANDLE_VALUE, which both CreateFileW and FindFirstFileExW return on failure.
inline RawHandle invalidHandle() noexcept { return reinterpret_cast<RawHandle>(static_cast<std::intptr_t>(-1)); }

bool closeFileHandle(RawHandle handle) noexcept;

// Marks the file (or empty directory) open as handle for deletion when its last handle is
// closed; the handle must have been opened with DELETE access. False when refused.
bool markForDeletion(RawHandle handle) noexcept;
bool closeFindHandle(RawHandle handle) noexcept;

template <bool (*Close)(RawHandle) noexcept>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(RawHandle raw) noexcept : raw_(raw) {}
  UniqueHandle(UniqueHandle&& other) noexcept : raw_(std::exchange(other.raw_, invalidHandle())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      raw_ = std::exchange(other.raw_, invalidHandle());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  RawHandle get() const noexcept { return raw_; }
  explicit operator bool() const noexcept { return raw_ != invalidHandle() && raw_ != nullptr; }

  // Closes now and says whether the close succeeded; a later destruction does nothing.
  bool reset() noexcept {
    if (!*this) return true;
    return Close(std::exchange(raw_, invalidHandle()));
  }

 private:
  RawHandle raw_ = invalidHandle();
};

using UniqueFile = UniqueHandle<closeFileHandle>;
using UniqueFind = UniqueHandle<closeFindHandle>;

}  // namespace piecefile::fs
