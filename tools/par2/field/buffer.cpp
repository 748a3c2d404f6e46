#include "par2/field/buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "par2/field/kernels.h"

namespace par2 {

void Buffer::Free::operator()(std::uint8_t* block) const { _aligned_free(block); }

Buffer::Buffer(std::size_t bytes) : size_(bytes) {
  void* block = _aligned_malloc(bytes == 0 ? kUnit : bytes, kUnit);
  if (block == nullptr) throw std::bad_alloc();
  block_.reset(static_cast<std::uint8_t*>(block));
  data_ = block_.get();
  std::memset(data_, 0, bytes);
}

std::size_t roundToUnit(std::uint64_t bytes) {
  return static_cast<std::size_t>((bytes + kUnit - 1) / kUnit * kUnit);
}

}  // namespace par2
