// Eight streams in the 32-bit lanes of AVX2: each block of the eight is loaded as eight
// rows of 32 bytes and transposed. Compiled with -mavx2 and called only where the
// processor and the system have it; a leaf function, whose spills (the 32-bit code has 8
// registers) the build assembles as unaligned moves, since GCC for Windows keeps the stack
// aligned to 16 bytes only.
#include <immintrin.h>

#include "par2/hashes/md5_kernels.h"
#include "par2/hashes/md5_rounds.h"

namespace par2 {

namespace {

struct Avx2 {
  using Reg = __m256i;
  static Reg add(Reg x, Reg y) { return _mm256_add_epi32(x, y); }
  static Reg set(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }
  template <int S>
  static Reg rotl(Reg x) { return _mm256_or_si256(_mm256_slli_epi32(x, S), _mm256_srli_epi32(x, 32 - S)); }
  static Reg f(Reg b, Reg c, Reg d) { return _mm256_xor_si256(d, _mm256_and_si256(b, _mm256_xor_si256(c, d))); }
  static Reg g(Reg b, Reg c, Reg d) { return _mm256_xor_si256(c, _mm256_and_si256(d, _mm256_xor_si256(b, c))); }
  static constexpr bool kGApart = false;  // g is cheap here, and the lanes share the work
  static Reg h(Reg b, Reg c, Reg d) { return _mm256_xor_si256(_mm256_xor_si256(b, c), d); }
  static Reg i(Reg b, Reg c, Reg d) {
    return _mm256_xor_si256(c, _mm256_or_si256(b, _mm256_xor_si256(d, _mm256_set1_epi32(-1))));
  }
  static Reg word(const Reg* w, int j) { return _mm256_loadu_si256(w + j); }
};

inline __m256i load(const std::uint8_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

void compress(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks) {
  auto* s = reinterpret_cast<__m256i*>(state);
  __m256i a = _mm256_loadu_si256(s), b = _mm256_loadu_si256(s + 1);
  __m256i c = _mm256_loadu_si256(s + 2), d = _mm256_loadu_si256(s + 3);
  __m256i w[16];
  for (std::size_t n = 0; n < blocks; ++n) {
    const std::size_t offset = n * kMd5Block;
    for (int half = 0; half < 2; ++half) {
      __m256i r[8];
      for (int l = 0; l < 8; ++l) r[l] = load(data[l] + offset + 32 * half);
      // Rows of eight words to columns: pairs of words, then quads, then the 128-bit halves.
      __m256i t[8], u[8];
      for (int l = 0; l < 8; l += 2) {
        t[l] = _mm256_unpacklo_epi32(r[l], r[l + 1]);
        t[l + 1] = _mm256_unpackhi_epi32(r[l], r[l + 1]);
      }
      for (int l = 0; l < 8; l += 4) {
        u[l] = _mm256_unpacklo_epi64(t[l], t[l + 2]);
        u[l + 1] = _mm256_unpackhi_epi64(t[l], t[l + 2]);
        u[l + 2] = _mm256_unpacklo_epi64(t[l + 1], t[l + 3]);
        u[l + 3] = _mm256_unpackhi_epi64(t[l + 1], t[l + 3]);
      }
      for (int j = 0; j < 4; ++j) {
        _mm256_storeu_si256(w + 8 * half + j, _mm256_permute2x128_si256(u[j], u[j + 4], 0x20));
        _mm256_storeu_si256(w + 8 * half + j + 4, _mm256_permute2x128_si256(u[j], u[j + 4], 0x31));
      }
    }
    md5Rounds<Avx2>(a, b, c, d, w);
  }
  _mm256_storeu_si256(s, a);
  _mm256_storeu_si256(s + 1, b);
  _mm256_storeu_si256(s + 2, c);
  _mm256_storeu_si256(s + 3, d);
}

}  // namespace

const Md5Kernel kMd5Avx2{"avx2", 8, compress};

}  // namespace par2
