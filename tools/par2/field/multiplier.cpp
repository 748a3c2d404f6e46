#include "par2/field/gf16.h"
#include "par2/field/kernels.h"

namespace par2 {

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
  // GF2P8AFFINEQB: bit i of a result byte is the parity of (matrix byte 7 - i) & input.
  for (int block = 0; block < 4; ++block) {
    const int outShift = (block / 2) * 8;  // result: low byte, then high byte
    const int inBase = (block % 2) * 8;    // input: low byte, then high byte
    std::uint64_t matrix = 0;
    for (int i = 0; i < 8; ++i) {
      std::uint64_t row = 0;
      for (int j = 0; j < 8; ++j) row |= static_cast<std::uint64_t>((column[inBase + j] >> (outShift + i)) & 1) << j;
      matrix |= row << (8 * (7 - i));
    }
    m.affine[block] = matrix;
  }
  return m;
}

}  // namespace par2
