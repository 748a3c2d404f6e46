#pragma once
// Memory for slices, aligned for the vector kernels and zeroed, so that the padding past a
// slice's end counts as the zeros the format defines there.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace par2 {

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(std::size_t bytes);  // throws std::bad_alloc
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(std::uint8_t* block) const;
  };
  std::unique_ptr<std::uint8_t, Free> block_;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// bytes rounded up to whole blocks of the split layout.
std::size_t roundToUnit(std::uint64_t bytes);

}  // namespace par2
