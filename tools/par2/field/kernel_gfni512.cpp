// GF2P8AFFINEQB on 512-bit vectors, where a whole 64-byte block of the split layout (32
// low bytes, then 32 high bytes) is one register: one product takes the low-from-low and
// high-from-high matrices, a second the other two on the block with its halves swapped,
// so a block costs two instructions where the 256-bit kernel needs four. Compiled with
// -mavx512f -mavx512bw -mgfni and called only where the processor and the system have
// them; a leaf function, whose vector moves the build assembles as unaligned ones.
#include <immintrin.h>

#include "par2/field/kernels.h"

namespace par2 {

namespace {

// affine[]: low from low, low from high, high from low, high from high.
inline __m512i straightOf(const Multiplier& m) {
  const auto ll = static_cast<long long>(m.affine[0]), hh = static_cast<long long>(m.affine[3]);
  return _mm512_set_epi64(hh, hh, hh, hh, ll, ll, ll, ll);
}
inline __m512i crossedOf(const Multiplier& m) {
  const auto lh = static_cast<long long>(m.affine[1]), hl = static_cast<long long>(m.affine[2]);
  return _mm512_set_epi64(hl, hl, hl, hl, lh, lh, lh, lh);
}

// sum ^ m * block, for the matrices of m.
inline __m512i addProduct(__m512i sum, __m512i block, __m512i straight, __m512i crossed) {
  const __m512i swapped = _mm512_shuffle_i64x2(block, block, 0x4E);
  return _mm512_ternarylogic_epi64(sum, _mm512_gf2p8affine_epi64_epi8(block, straight, 0),
                                   _mm512_gf2p8affine_epi64_epi8(swapped, crossed, 0), 0x96);
}

inline __m512i load(const std::uint8_t* at) { return _mm512_loadu_si512(at); }

void mulAdd(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m) {
  const __m512i straight = straightOf(m), crossed = crossedOf(m);
  for (std::size_t offset = 0; offset < bytes; offset += kUnit)
    _mm512_storeu_si512(dst + offset, addProduct(load(dst + offset), load(src + offset), straight, crossed));
}

#if defined(__x86_64__)
// Up to eight inputs at a time into four blocks of dst held in registers: dst is loaded
// and stored once for all of them, and each input's matrices once for the four blocks.
constexpr std::size_t kInputsAtOnce = 8;

void mulAddMany(std::uint8_t* dst, const std::uint8_t* const* srcs, const Multiplier* const* multipliers,
                std::size_t count, std::size_t bytes) {
  for (std::size_t first = 0; first < count; first += kInputsAtOnce) {
    const std::size_t n = count - first < kInputsAtOnce ? count - first : kInputsAtOnce;
    __m512i straight[kInputsAtOnce], crossed[kInputsAtOnce];
    for (std::size_t i = 0; i < n; ++i) {
      straight[i] = straightOf(*multipliers[first + i]);
      crossed[i] = crossedOf(*multipliers[first + i]);
    }
    std::size_t offset = 0;
    for (; offset + 4 * kUnit <= bytes; offset += 4 * kUnit) {
      __m512i s0 = load(dst + offset), s1 = load(dst + offset + kUnit);
      __m512i s2 = load(dst + offset + 2 * kUnit), s3 = load(dst + offset + 3 * kUnit);
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* src = srcs[first + i] + offset;
        s0 = addProduct(s0, load(src), straight[i], crossed[i]);
        s1 = addProduct(s1, load(src + kUnit), straight[i], crossed[i]);
        s2 = addProduct(s2, load(src + 2 * kUnit), straight[i], crossed[i]);
        s3 = addProduct(s3, load(src + 3 * kUnit), straight[i], crossed[i]);
      }
      _mm512_storeu_si512(dst + offset, s0);
      _mm512_storeu_si512(dst + offset + kUnit, s1);
      _mm512_storeu_si512(dst + offset + 2 * kUnit, s2);
      _mm512_storeu_si512(dst + offset + 3 * kUnit, s3);
    }
    for (; offset < bytes; offset += kUnit) {
      __m512i sum = load(dst + offset);
      for (std::size_t i = 0; i < n; ++i) sum = addProduct(sum, load(srcs[first + i] + offset), straight[i], crossed[i]);
      _mm512_storeu_si512(dst + offset, sum);
    }
  }
}
#endif

}  // namespace

// The 32-bit code has 8 vector registers, too few to keep the sums and the matrices of
// many inputs (mulAddMany): there the inputs go one at a time.
#if defined(__x86_64__)
const Kernel kGfni512Kernel{"gfni-512", mulAdd, mulAddMany, splitSse2, joinSse2};
#else
const Kernel kGfni512Kernel{"gfni-512", mulAdd, mulAddEach<mulAdd>, splitSse2, joinSse2};
#endif

}  // namespace par2
