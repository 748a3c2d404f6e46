#include "par2/field/buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "par2/field/kernels.h"

namespace par2 {

namespace {

// Windows' C runtime has no aligned_alloc; the native build of the tests has it.
void* alignedBlock(std::size_t bytes) {
#ifdef _WIN32
  return _aligned_malloc(bytes, kUnit);
#else
  return std::aligned_alloc(kUnit, roundToUnit(bytes));
#endif
}

}  // namespace

void Buffer::Free::operator()(std::uint8_t* block) const {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

Buffer::Buffer(std::size_t bytes) : size_(bytes) {
  void* block = alignedBlock(bytes == 0 ? kUnit : bytes);
  if (block == nullptr) throw std::bad_alloc();
  block_.reset(static_cast<std::uint8_t*>(block));
  data_ = block_.get();
  std::memset(data_, 0, bytes);
}

std::size_t roundToUnit(std::uint64_t bytes) {
  return static_cast<std::size_t>((bytes + kUnit - 1) / kUnit * kUnit);
}

}  // namespace par2
