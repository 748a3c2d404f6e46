#include "par2/platform/slice_reads.h"

#include <cstring>

namespace par2 {

namespace {

// Past this a slice is read on its own: moving it costs more than the call it saves.
constexpr std::size_t kMovedAtMost = std::size_t{128} << 10;

}  // namespace

bool readSlices(const InputFile& file, std::uint64_t offset, std::size_t sliceSize, std::size_t count,
                std::size_t lastLength, std::uint8_t* dst, std::size_t stride) {
  if (count == 0) return true;
  if (stride != sliceSize && sliceSize > kMovedAtMost) {
    bool whole = true;
    for (std::size_t j = 0; j < count; ++j) {
      const std::size_t length = j + 1 == count ? lastLength : sliceSize;
      const std::size_t got = file.readAt(offset + j * sliceSize, dst + j * stride, length);
      std::memset(dst + j * stride + got, 0, stride - got);
      whole = whole && got == length;
    }
    return whole;
  }
  const std::size_t total = (count - 1) * sliceSize + lastLength;
  const std::size_t got = file.readAt(offset, dst, total);
  if (got < total) std::memset(dst + got, 0, total - got);
  // From the last to the first, so that no slice is overwritten before it is moved.
  for (std::size_t j = count; j-- > 0;) {
    const std::size_t length = j + 1 == count ? lastLength : sliceSize;
    if (j * stride != j * sliceSize) std::memmove(dst + j * stride, dst + j * sliceSize, length);
    std::memset(dst + j * stride + length, 0, stride - length);
  }
  return got == total;
}

}  // namespace par2
