// Four streams in the four 32-bit lanes of SSE2, on every x86 processor of 64 bits and
// most of 32: each block of the four is loaded as four rows of 16 bytes and transposed,
// so that a register holds the same word of every lane.
#include <emmintrin.h>

#include "par2/hashes/md5_kernels.h"
#include "par2/hashes/md5_rounds.h"

namespace par2 {

namespace {

struct Sse2 {
  using Reg = __m128i;
  static Reg add(Reg x, Reg y) { return _mm_add_epi32(x, y); }
  static Reg set(std::uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }
  template <int S>
  static Reg rotl(Reg x) { return _mm_or_si128(_mm_slli_epi32(x, S), _mm_srli_epi32(x, 32 - S)); }
  static Reg f(Reg b, Reg c, Reg d) { return _mm_xor_si128(d, _mm_and_si128(b, _mm_xor_si128(c, d))); }
  static Reg g(Reg b, Reg c, Reg d) { return _mm_xor_si128(c, _mm_and_si128(d, _mm_xor_si128(b, c))); }
  static constexpr bool kGApart = false;  // g is cheap here, and the lanes share the work
  static Reg h(Reg b, Reg c, Reg d) { return _mm_xor_si128(_mm_xor_si128(b, c), d); }
  static Reg i(Reg b, Reg c, Reg d) {
    return _mm_xor_si128(c, _mm_or_si128(b, _mm_xor_si128(d, _mm_set1_epi32(-1))));
  }
  static Reg word(const Reg* w, int j) { return _mm_loadu_si128(w + j); }
};

inline __m128i load(const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

void compress(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks) {
  auto* s = reinterpret_cast<__m128i*>(state);
  __m128i a = _mm_loadu_si128(s), b = _mm_loadu_si128(s + 1), c = _mm_loadu_si128(s + 2), d = _mm_loadu_si128(s + 3);
  __m128i w[16];
  for (std::size_t n = 0; n < blocks; ++n) {
    const std::size_t offset = n * kMd5Block;
    for (int q = 0; q < 4; ++q) {
      const __m128i r0 = load(data[0] + offset + 16 * q), r1 = load(data[1] + offset + 16 * q);
      const __m128i r2 = load(data[2] + offset + 16 * q), r3 = load(data[3] + offset + 16 * q);
      const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpackhi_epi32(r0, r1);
      const __m128i t2 = _mm_unpacklo_epi32(r2, r3), t3 = _mm_unpackhi_epi32(r2, r3);
      _mm_storeu_si128(w + 4 * q, _mm_unpacklo_epi64(t0, t2));
      _mm_storeu_si128(w + 4 * q + 1, _mm_unpackhi_epi64(t0, t2));
      _mm_storeu_si128(w + 4 * q + 2, _mm_unpacklo_epi64(t1, t3));
      _mm_storeu_si128(w + 4 * q + 3, _mm_unpackhi_epi64(t1, t3));
    }
    md5Rounds<Sse2>(a, b, c, d, w);
  }
  _mm_storeu_si128(s, a);
  _mm_storeu_si128(s + 1, b);
  _mm_storeu_si128(s + 2, c);
  _mm_storeu_si128(s + 3, d);
}

}  // namespace

const Md5Kernel kMd5Sse2{"sse2", 4, compress};

}  // namespace par2
