// GF2P8AFFINEQB: multiplying a word by a constant is a 16x16 bit matrix, four 8x8 blocks
// (low and high byte in, low and high byte out), one instruction each for 32 bytes.
// Compiled with -mavx2 -mgfni and called only where the processor has both; a leaf
// function in 8 registers, so even the 32-bit code spills nothing.
#include <immintrin.h>

#include "par2/field/kernels.h"

namespace par2 {

namespace {

inline __m256i load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
inline void store(std::uint8_t* at, __m256i value) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value); }

void mulAdd(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m) {
  const __m256i lowFromLow = _mm256_set1_epi64x(static_cast<long long>(m.affine[0]));
  const __m256i lowFromHigh = _mm256_set1_epi64x(static_cast<long long>(m.affine[1]));
  const __m256i highFromLow = _mm256_set1_epi64x(static_cast<long long>(m.affine[2]));
  const __m256i highFromHigh = _mm256_set1_epi64x(static_cast<long long>(m.affine[3]));
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    const __m256i lo = load(src + at), hi = load(src + at + kUnit / 2);
    const __m256i productLo = _mm256_xor_si256(_mm256_gf2p8affine_epi64_epi8(lo, lowFromLow, 0),
                                               _mm256_gf2p8affine_epi64_epi8(hi, lowFromHigh, 0));
    const __m256i productHi = _mm256_xor_si256(_mm256_gf2p8affine_epi64_epi8(lo, highFromLow, 0),
                                               _mm256_gf2p8affine_epi64_epi8(hi, highFromHigh, 0));
    store(dst + at, _mm256_xor_si256(load(dst + at), productLo));
    store(dst + at + kUnit / 2, _mm256_xor_si256(load(dst + at + kUnit / 2), productHi));
  }
}

}  // namespace

const Kernel kGfniKernel{"gfni", mulAdd, mulAddEach<mulAdd>, splitSse2, joinSse2};

}  // namespace par2
