// PSHUFB on nibbles, 16 bytes at a time: a word's product is the XOR of four table
// lookups, one for each of its nibbles, for its low byte and for its high byte. Compiled
// with -mssse3 and called only where the processor has it.
#include <tmmintrin.h>

#include "par2/field/kernels.h"

namespace par2 {

namespace {

inline __m128i load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
inline void store(std::uint8_t* at, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value); }

void mulAdd(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m) {
  const __m128i mask = _mm_set1_epi8(0x0F);
  const __m128i t0 = load(m.nibbles[0]), t1 = load(m.nibbles[1]), t2 = load(m.nibbles[2]), t3 = load(m.nibbles[3]);
  const __m128i t4 = load(m.nibbles[4]), t5 = load(m.nibbles[5]), t6 = load(m.nibbles[6]), t7 = load(m.nibbles[7]);
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    for (std::size_t half = 0; half < kUnit / 2; half += 16) {
      const __m128i lo = load(src + at + half), hi = load(src + at + kUnit / 2 + half);
      const __m128i n0 = _mm_and_si128(lo, mask), n1 = _mm_and_si128(_mm_srli_epi16(lo, 4), mask);
      const __m128i n2 = _mm_and_si128(hi, mask), n3 = _mm_and_si128(_mm_srli_epi16(hi, 4), mask);
      const __m128i productLo = _mm_xor_si128(_mm_xor_si128(_mm_shuffle_epi8(t0, n0), _mm_shuffle_epi8(t1, n1)),
                                              _mm_xor_si128(_mm_shuffle_epi8(t2, n2), _mm_shuffle_epi8(t3, n3)));
      const __m128i productHi = _mm_xor_si128(_mm_xor_si128(_mm_shuffle_epi8(t4, n0), _mm_shuffle_epi8(t5, n1)),
                                              _mm_xor_si128(_mm_shuffle_epi8(t6, n2), _mm_shuffle_epi8(t7, n3)));
      store(dst + at + half, _mm_xor_si128(load(dst + at + half), productLo));
      store(dst + at + kUnit / 2 + half, _mm_xor_si128(load(dst + at + kUnit / 2 + half), productHi));
    }
  }
}

}  // namespace

// The layout conversions need only SSE2; the wider kernels share them, since they are
// bound by memory, not by the instructions.
void splitSse2(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  const __m128i low = _mm_set1_epi16(0x00FF);
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    const __m128i a = load(src + at), b = load(src + at + 16), c = load(src + at + 32), d = load(src + at + 48);
    store(dst + at, _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)));
    store(dst + at + 16, _mm_packus_epi16(_mm_and_si128(c, low), _mm_and_si128(d, low)));
    store(dst + at + 32, _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
    store(dst + at + 48, _mm_packus_epi16(_mm_srli_epi16(c, 8), _mm_srli_epi16(d, 8)));
  }
}

void joinSse2(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  for (std::size_t at = 0; at < bytes; at += kUnit) {
    const __m128i lo0 = load(src + at), lo1 = load(src + at + 16), hi0 = load(src + at + 32), hi1 = load(src + at + 48);
    store(dst + at, _mm_unpacklo_epi8(lo0, hi0));
    store(dst + at + 16, _mm_unpackhi_epi8(lo0, hi0));
    store(dst + at + 32, _mm_unpacklo_epi8(lo1, hi1));
    store(dst + at + 48, _mm_unpackhi_epi8(lo1, hi1));
  }
}

const Kernel kSsse3Kernel{"ssse3", mulAdd, mulAddEach<mulAdd>, splitSse2, joinSse2};

}  // namespace par2
