// The SSSE3 method on 32 bytes at a time. Compiled with -mavx2 and called only where the
// processor and the system have AVX2. A leaf function that keeps all its values in
// registers (16 of them in 64-bit code): GCC for Windows aligns the stack to 16 bytes only,
// so a 32-byte vector spilled there could fault (the build also assembles every aligned
// vector move as an unaligned one, for the 32-bit code's 8 registers).
#include <immintrin.h>

#include "par2/field/kernels.h"

namespace par2 {

namespace {

inline __m256i load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
inline void store(std::uint8_t* at, __m256i value) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value); }
inline __m256i table(const std::uint8_t* at) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(at)));
}

void mulAdd(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m) {
  const __m256i mask = _mm256_set1_epi8(0x0F);
  const __m256i t0 = table(m.nibbles[0]), t1 = table(m.nibbles[1]), t2 = table(m.nibbles[2]), t3 = table(m.nibbles[3]);
  const __m256i t4 = table(m.nibbles[4]), t5 = table(m.nibbles[5]), t6 = table(m.nibbles[6]), t7 = table(m.nibbles[7]);
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    const __m256i lo = load(src + at), hi = load(src + at + kUnit / 2);
    const __m256i n0 = _mm256_and_si256(lo, mask), n1 = _mm256_and_si256(_mm256_srli_epi16(lo, 4), mask);
    const __m256i n2 = _mm256_and_si256(hi, mask), n3 = _mm256_and_si256(_mm256_srli_epi16(hi, 4), mask);
    const __m256i productLo =
        _mm256_xor_si256(_mm256_xor_si256(_mm256_shuffle_epi8(t0, n0), _mm256_shuffle_epi8(t1, n1)),
                         _mm256_xor_si256(_mm256_shuffle_epi8(t2, n2), _mm256_shuffle_epi8(t3, n3)));
    const __m256i productHi =
        _mm256_xor_si256(_mm256_xor_si256(_mm256_shuffle_epi8(t4, n0), _mm256_shuffle_epi8(t5, n1)),
                         _mm256_xor_si256(_mm256_shuffle_epi8(t6, n2), _mm256_shuffle_epi8(t7, n3)));
    store(dst + at, _mm256_xor_si256(load(dst + at), productLo));
    store(dst + at + kUnit / 2, _mm256_xor_si256(load(dst + at + kUnit / 2), productHi));
  }
}

}  // namespace

const Kernel kAvx2Kernel{"avx2", mulAdd, mulAddEach<mulAdd>, splitSse2, joinSse2};

}  // namespace par2
