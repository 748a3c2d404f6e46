#include "par2/field/gf16.h"
#include "par2/field/kernels.h"

namespace par2 {

namespace {

// Bit i of byte j becomes bit j of byte i.
std::uint64_t transposed(std::uint64_t x) {
  std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

std::uint64_t reversedRows(std::uint64_t x) {
  std::uint64_t reversed = 0;
  for (int i = 0; i < 8; ++i) reversed |= ((x >> (8 * i)) & 0xFF) << (8 * (7 - i));
  return reversed;
}

}  // namespace

Multiplier multiplierFor(std::uint16_t c) {
  // c * 2^j for each bit j of a word: every product is the XOR of the ones its bits select.
  std::uint16_t column[16];
  column[0] = c;
  for (int j = 1; j < 16; ++j) column[j] = gfDouble(column[j - 1]);

  Multiplier m{};
  m.value = c;
  for (int k = 0; k < 4; ++k) {
    std::uint16_t product[16] = {0};
    for (int v = 1; v < 16; ++v) {
      int lowest = 0;
      while (((v >> lowest) & 1) == 0) ++lowest;
      product[v] = static_cast<std::uint16_t>(product[v & (v - 1)] ^ column[4 * k + lowest]);
    }
    for (int v = 0; v < 16; ++v) {
      m.nibbles[k][v] = static_cast<std::uint8_t>(product[v] & 0xFF);
      m.nibbles[4 + k][v] = static_cast<std::uint8_t>(product[v] >> 8);
    }
  }
  // GF2P8AFFINEQB: bit i of a result byte is the parity of (matrix byte 7 - i) & input, so
  // matrix byte 7 - i holds bit i of the columns' bytes: the 8x8 bits of those bytes
  // transposed, their rows in reverse order. A pass makes a multiplier for every input
  // and output, hundreds of thousands of them: the transpose is three swaps of bit blocks.
  for (int block = 0; block < 4; ++block) {
    const int outShift = (block / 2) * 8;  // result: low byte, then high byte
    const int inBase = (block % 2) * 8;    // input: low byte, then high byte
    std::uint64_t x = 0;  // byte j: the result byte that input bit j gives
    for (int j = 0; j < 8; ++j) x |= static_cast<std::uint64_t>((column[inBase + j] >> outShift) & 0xFF) << (8 * j);
    m.affine[block] = reversedRows(transposed(x));
  }
  return m;
}

}  // namespace par2
