#include "par2/hashes/crc32.h"

#include <zlib.h>

#include <cstring>

#include "par2/field/processor.h"

namespace par2 {

namespace {

constexpr std::uint64_t kPolynomial = 0x104C11DB7;  // x^32 + x^26 + ... + 1, not reflected

// x^(power - 1) mod the polynomial, its bits reversed into the high half of a quadword:
// a data quadword holds x^63 in its lowest bit, and a carry-less product of two such
// stands one degree short of a 128-bit block's, which the power taken one lower makes up.
std::uint64_t foldConstant(unsigned power) {
  std::uint64_t remainder = 1;
  for (unsigned n = 1; n < power; ++n) {
    remainder <<= 1;
    if (remainder & (std::uint64_t{1} << 32)) remainder ^= kPolynomial;
  }
  std::uint64_t reversed = 0;
  for (int bit = 0; bit < 32; ++bit)
    if (remainder & (std::uint64_t{1} << bit)) reversed |= std::uint64_t{1} << (63 - bit);
  return reversed;
}

struct FoldConstants {
  // Carried 512 bits on, then 128: each the low quadword's power, then the high one's.
  std::uint64_t values[4] = {foldConstant(64 + 512), foldConstant(512), foldConstant(64 + 128), foldConstant(128)};
};

constexpr std::size_t kFoldedAtLeast = 128;

}  // namespace

std::uint32_t crc32Plain(const void* data, std::size_t length, std::uint32_t previous) {
  uLong crc = previous;
  const auto* at = static_cast<const Bytef*>(data);
  while (length > 0) {
    const uInt chunk = length < (1u << 30) ? static_cast<uInt>(length) : (1u << 30);
    crc = crc32(crc, at, chunk);
    at += chunk;
    length -= chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

namespace {

// A zero bit through the register is linear over GF(2): a 32 x 32 bit matrix, one column a
// word, that powers of two of it square.
using BitMatrix = std::uint32_t[32];

std::uint32_t times(const BitMatrix matrix, std::uint32_t vector) {
  std::uint32_t sum = 0;
  for (int column = 0; vector != 0; vector >>= 1, ++column)
    if (vector & 1) sum ^= matrix[column];
  return sum;
}

void square(BitMatrix into, const BitMatrix matrix) {
  for (int column = 0; column < 32; ++column) into[column] = times(matrix, matrix[column]);
}

}  // namespace

std::uint32_t crc32OfZeros(std::uint64_t length, std::uint32_t previous) {
  BitMatrix odd, even;
  odd[0] = 0xEDB88320;  // one zero bit: the register shifts down, the polynomial where a 1 falls out
  for (int column = 1; column < 32; ++column) odd[column] = std::uint32_t{1} << (column - 1);
  square(even, odd);  // two bits
  square(odd, even);  // four
  std::uint32_t reg = ~previous;
  // From one zero byte on, the operator for each bit of length, squared as it goes.
  while (length != 0) {
    square(even, odd);
    if (length & 1) reg = times(even, reg);
    length >>= 1;
    if (length == 0) break;
    square(odd, even);
    if (length & 1) reg = times(odd, reg);
    length >>= 1;
  }
  return ~reg;
}

std::uint32_t crc32Of(const void* data, std::size_t length, std::uint32_t previous) {
  if (length < kFoldedAtLeast || !processor().pclmul) return crc32Plain(data, length, previous);
  static const FoldConstants constants;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::size_t folded = length / 64 * 64;
  // The register starts as previous's complement, which is that XORed into the first bytes
  // of a register starting at zero; what is folded is then a remainder of the same value,
  // finished with the bytes after it from a register of zero (zlib's, from all ones,
  // complemented).
  std::uint8_t rest[16 + 64];
  crc32FoldPclmul(bytes, folded, ~previous, constants.values, rest);
  std::memcpy(rest + 16, bytes + folded, length - folded);
  return crc32Plain(rest, 16 + (length - folded), 0xFFFFFFFFu);
}

const char* crc32KernelName() { return processor().pclmul ? "pclmul" : "zlib"; }

}  // namespace par2
