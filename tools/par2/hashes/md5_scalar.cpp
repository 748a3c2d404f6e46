// One stream in plain integer code: for processors without SSE2, for the few blocks a
// stream's end needs, and the reference the vector kernels are tested against.
#include <cstring>

#include "par2/hashes/md5_kernels.h"
#include "par2/hashes/md5_rounds.h"

namespace par2 {

namespace {

struct Plain {
  using Reg = std::uint32_t;
  static Reg add(Reg x, Reg y) { return x + y; }
  static Reg set(std::uint32_t value) { return value; }
  template <int S>
  static Reg rotl(Reg x) { return (x << S) | (x >> (32 - S)); }
  static Reg f(Reg b, Reg c, Reg d) { return d ^ (b & (c ^ d)); }
  static Reg g(Reg b, Reg c, Reg d) { return c ^ (d & (b ^ c)); }
  static Reg h(Reg b, Reg c, Reg d) { return b ^ (c ^ d); }  // b, the latest, last
  static constexpr bool kGApart = true;
  static Reg andNot(Reg x, Reg y) { return ~x & y; }
  static Reg andOf(Reg x, Reg y) { return x & y; }
  static Reg i(Reg b, Reg c, Reg d) { return c ^ (b | ~d); }
  static Reg word(const Reg* w, int j) { return w[j]; }
};

void compress(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks) {
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  const std::uint8_t* at = data[0];
  for (std::size_t n = 0; n < blocks; ++n, at += kMd5Block) {
    std::uint32_t w[16];
    std::memcpy(w, at, sizeof w);  // little-endian words, as x86 holds them
    md5Rounds<Plain>(a, b, c, d, w);
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

}  // namespace

const Md5Kernel kMd5Scalar{"scalar", 1, compress};

}  // namespace par2
