// The kernel for processors without SSSE3, and the plain code the others are tested
// against: the same nibble tables, looked up one word at a time.
#include "par2/field/kernels.h"

#include <cstring>

namespace par2 {

namespace {

void mulAdd(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m) {
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    const std::uint8_t* lo = src + at;
    const std::uint8_t* hi = src + at + kUnit / 2;
    std::uint8_t* outLo = dst + at;
    std::uint8_t* outHi = dst + at + kUnit / 2;
    for (std::size_t w = 0; w < kUnit / 2; ++w) {
      const unsigned n0 = lo[w] & 15, n1 = lo[w] >> 4, n2 = hi[w] & 15, n3 = hi[w] >> 4;
      outLo[w] ^= m.nibbles[0][n0] ^ m.nibbles[1][n1] ^ m.nibbles[2][n2] ^ m.nibbles[3][n3];
      outHi[w] ^= m.nibbles[4][n0] ^ m.nibbles[5][n1] ^ m.nibbles[6][n2] ^ m.nibbles[7][n3];
    }
  }
}

// A block at a time through a copy, so that dst may be src.
void toSplit(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  std::uint8_t block[kUnit];
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    std::memcpy(block, src + at, kUnit);
    for (std::size_t w = 0; w < kUnit / 2; ++w) {
      dst[at + w] = block[2 * w];
      dst[at + kUnit / 2 + w] = block[2 * w + 1];
    }
  }
}

void fromSplit(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  std::uint8_t block[kUnit];
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    std::memcpy(block, src + at, kUnit);
    for (std::size_t w = 0; w < kUnit / 2; ++w) {
      dst[at + 2 * w] = block[w];
      dst[at + 2 * w + 1] = block[kUnit / 2 + w];
    }
  }
}

}  // namespace

const Kernel kScalarKernel{"scalar", mulAdd, mulAddEach<mulAdd>, toSplit, fromSplit};

}  // namespace par2
