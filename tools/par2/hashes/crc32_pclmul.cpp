// CRC-32 by folding: four 16-byte remainders, each carried 64 bytes on by two carry-less
// multiplications with x^(576) and x^(512) mod the polynomial, then folded into one.
// Compiled with -msse2 -mpclmul and called only where the processor has PCLMULQDQ; a leaf
// function in 8 registers.
#include <emmintrin.h>
#include <wmmintrin.h>

#include "par2/hashes/crc32.h"

namespace par2 {

namespace {

inline __m128i load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// block carried on by the distance whose constants are in k: its low quadword (the first
// bytes) times k's low, its high quadword times k's high.
inline __m128i fold(__m128i block, __m128i k, __m128i onto) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00), _mm_clmulepi64_si128(block, k, 0x11)),
                       onto);
}

}  // namespace

void crc32FoldPclmul(const std::uint8_t* data, std::size_t bytes, std::uint32_t start, const std::uint64_t* constants,
                     std::uint8_t* folded) {
  const __m128i by64 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(constants));
  const __m128i by16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(constants + 2));
  __m128i x0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(start)));
  __m128i x1 = load(data + 16), x2 = load(data + 32), x3 = load(data + 48);
  for (std::size_t at = 64; at < bytes; at += 64) {
    x0 = fold(x0, by64, load(data + at));
    x1 = fold(x1, by64, load(data + at + 16));
    x2 = fold(x2, by64, load(data + at + 32));
    x3 = fold(x3, by64, load(data + at + 48));
  }
  x1 = fold(x0, by16, x1);
  x2 = fold(x1, by16, x2);
  x3 = fold(x2, by16, x3);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), x3);
}

}  // namespace par2
