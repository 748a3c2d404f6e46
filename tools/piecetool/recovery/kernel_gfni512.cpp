// GF2P8AFFINEQB on 512-bit vectors, where a whole 64-byte block of the split layout (32
// low bytes, then 32 high bytes) is one register: one product takes the low-from-low and
// high-from-high matrices, a second the other two on the block with its halves swapped,
// so a block costs two instructions where the 256-bit kernel needs four. Compiled with
// -mavx512f -mavx512bw -mgfni and called only where the processor and the system have
// them; a leaf function, whose vector moves the build assembles as unaligned ones.
#include <immintrin.h>

#include "kernels.h"

namespace piecetool::recovery {

namespace {

void mulAdd(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m) {
  const auto at = [&m](int block) { return static_cast<long long>(m.affine[block]); };
  // affine[]: low from low, low from high, high from low, high from high.
  const __m512i straight = _mm512_set_epi64(at(3), at(3), at(3), at(3), at(0), at(0), at(0), at(0));
  const __m512i crossed = _mm512_set_epi64(at(2), at(2), at(2), at(2), at(1), at(1), at(1), at(1));
  for (std::size_t offset = 0; offset < bytes; offset += kUnit) {
    const __m512i block = _mm512_loadu_si512(src + offset);
    const __m512i swapped = _mm512_shuffle_i64x2(block, block, 0x4E);
    const __m512i product = _mm512_xor_si512(_mm512_gf2p8affine_epi64_epi8(block, straight, 0),
                                             _mm512_gf2p8affine_epi64_epi8(swapped, crossed, 0));
    _mm512_storeu_si512(dst + offset, _mm512_xor_si512(_mm512_loadu_si512(dst + offset), product));
  }
}

}  // namespace

const Kernel kGfni512Kernel{"gfni-512", mulAdd, splitSse2, joinSse2};

}  // namespace piecetool::recovery
