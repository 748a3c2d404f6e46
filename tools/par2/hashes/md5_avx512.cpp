// Sixteen streams in the 32-bit lanes of AVX-512, whose rotations and three-input logic
// (VPROLD, VPTERNLOGD) take one instruction each: each block of the sixteen is one row of
// 64 bytes a lane, transposed. Compiled with -mavx512f and called only where the processor
// and the system have AVX-512; a leaf function, whose spills (the 32-bit code has 8
// registers) the build assembles as unaligned moves, since GCC for Windows keeps the stack
// aligned to 16 bytes only.
#include <immintrin.h>

#include "par2/hashes/md5_kernels.h"
#include "par2/hashes/md5_rounds.h"

namespace par2 {

namespace {

struct Avx512 {
  using Reg = __m512i;
  static Reg add(Reg x, Reg y) { return _mm512_add_epi32(x, y); }
  static Reg set(std::uint32_t value) { return _mm512_set1_epi32(static_cast<int>(value)); }
  template <int S>
  static Reg rotl(Reg x) { return _mm512_rol_epi32(x, S); }
  // Truth tables of (b, c, d): b ? c : d, d ? b : c, b ^ c ^ d, c ^ (b | ~d).
  static Reg f(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(b, c, d, 0xCA); }
  static Reg g(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(d, b, c, 0xCA); }
  static constexpr bool kGApart = false;  // g is cheap here, and the lanes share the work
  static Reg h(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(b, c, d, 0x96); }
  static Reg i(Reg b, Reg c, Reg d) { return _mm512_ternarylogic_epi32(b, c, d, 0x39); }
  static Reg word(const Reg* w, int j) { return _mm512_loadu_si512(w + j); }
};

void compress(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks) {
  __m512i a = _mm512_loadu_si512(state), b = _mm512_loadu_si512(state + 16);
  __m512i c = _mm512_loadu_si512(state + 32), d = _mm512_loadu_si512(state + 48);
  __m512i w[16];
  for (std::size_t n = 0; n < blocks; ++n) {
    const std::size_t offset = n * kMd5Block;
    // Rows of sixteen words to columns: pairs and quads within each 128-bit quarter, then
    // the quarters.
    __m512i t[16], u[16];
    for (int l = 0; l < 16; l += 2) {
      const __m512i r0 = _mm512_loadu_si512(data[l] + offset), r1 = _mm512_loadu_si512(data[l + 1] + offset);
      t[l] = _mm512_unpacklo_epi32(r0, r1);
      t[l + 1] = _mm512_unpackhi_epi32(r0, r1);
    }
    for (int l = 0; l < 16; l += 4) {
      u[l] = _mm512_unpacklo_epi64(t[l], t[l + 2]);
      u[l + 1] = _mm512_unpackhi_epi64(t[l], t[l + 2]);
      u[l + 2] = _mm512_unpacklo_epi64(t[l + 1], t[l + 3]);
      u[l + 3] = _mm512_unpackhi_epi64(t[l + 1], t[l + 3]);
    }
    // u[4g + k], quarter x: word 4x + k of rows 4g .. 4g + 3.
    for (int k = 0; k < 4; ++k) {
      const __m512i p = _mm512_shuffle_i32x4(u[k], u[4 + k], 0x44), q = _mm512_shuffle_i32x4(u[k], u[4 + k], 0xEE);
      const __m512i r = _mm512_shuffle_i32x4(u[8 + k], u[12 + k], 0x44);
      const __m512i s = _mm512_shuffle_i32x4(u[8 + k], u[12 + k], 0xEE);
      _mm512_storeu_si512(w + k, _mm512_shuffle_i32x4(p, r, 0x88));
      _mm512_storeu_si512(w + 4 + k, _mm512_shuffle_i32x4(p, r, 0xDD));
      _mm512_storeu_si512(w + 8 + k, _mm512_shuffle_i32x4(q, s, 0x88));
      _mm512_storeu_si512(w + 12 + k, _mm512_shuffle_i32x4(q, s, 0xDD));
    }
    md5Rounds<Avx512>(a, b, c, d, w);
  }
  _mm512_storeu_si512(state, a);
  _mm512_storeu_si512(state + 16, b);
  _mm512_storeu_si512(state + 32, c);
  _mm512_storeu_si512(state + 48, d);
}

}  // namespace

const Md5Kernel kMd5Avx512{"avx512", 16, compress};

}  // namespace par2
