#pragma once
// MD5's 64 steps (RFC 1321), written once over a vector of lanes: V gives the vector
// type and its operations, and each kernel file instantiates it with its instructions.
#include <cstdint>

namespace par2 {
namespace {

// floor(abs(sin(i + 1)) * 2^32), as RFC 1321 lists them.
constexpr std::uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// a = b + ((a + word + sine + f(b, c, d)) <<< s), for each of the four functions: f comes
// last, since only it waits for the step before.
template <class V, int S>
inline typename V::Reg stepF(typename V::Reg a, typename V::Reg b, typename V::Reg c, typename V::Reg d,
                             typename V::Reg word, std::uint32_t sine) {
  return V::add(b, V::template rotl<S>(V::add(V::add(a, V::add(word, V::set(sine))), V::f(b, c, d))));
}
// Where g is more than one instruction (the one-lane code, bound by its chain): g = (b & d)
// | (c & ~d), two parts with no bit in common, so they are added apart and only b & d
// waits for the step before.
template <class V, int S>
inline typename V::Reg stepG(typename V::Reg a, typename V::Reg b, typename V::Reg c, typename V::Reg d,
                             typename V::Reg word, std::uint32_t sine) {
  if constexpr (V::kGApart)
    return V::add(b, V::template rotl<S>(V::add(V::add(V::add(a, V::add(word, V::set(sine))), V::andNot(d, c)),
                                                V::andOf(b, d))));
  else
    return V::add(b, V::template rotl<S>(V::add(V::add(a, V::add(word, V::set(sine))), V::g(b, c, d))));
}
template <class V, int S>
inline typename V::Reg stepH(typename V::Reg a, typename V::Reg b, typename V::Reg c, typename V::Reg d,
                             typename V::Reg word, std::uint32_t sine) {
  return V::add(b, V::template rotl<S>(V::add(V::add(a, V::add(word, V::set(sine))), V::h(b, c, d))));
}
template <class V, int S>
inline typename V::Reg stepI(typename V::Reg a, typename V::Reg b, typename V::Reg c, typename V::Reg d,
                             typename V::Reg word, std::uint32_t sine) {
  return V::add(b, V::template rotl<S>(V::add(V::add(a, V::add(word, V::set(sine))), V::i(b, c, d))));
}

// One block of every lane: w holds its 16 words, word j of every lane in w[j].
template <class V>
inline void md5Rounds(typename V::Reg& a0, typename V::Reg& b0, typename V::Reg& c0, typename V::Reg& d0,
                      const typename V::Reg* w) {
  typename V::Reg a = a0, b = b0, c = c0, d = d0;
#pragma GCC unroll 4
  for (int j = 0; j < 16; j += 4) {
    a = stepF<V, 7>(a, b, c, d, V::word(w, j), kMd5Sines[j]);
    d = stepF<V, 12>(d, a, b, c, V::word(w, j + 1), kMd5Sines[j + 1]);
    c = stepF<V, 17>(c, d, a, b, V::word(w, j + 2), kMd5Sines[j + 2]);
    b = stepF<V, 22>(b, c, d, a, V::word(w, j + 3), kMd5Sines[j + 3]);
  }
#pragma GCC unroll 4
  for (int j = 0; j < 16; j += 4) {
    a = stepG<V, 5>(a, b, c, d, V::word(w, (5 * j + 1) % 16), kMd5Sines[16 + j]);
    d = stepG<V, 9>(d, a, b, c, V::word(w, (5 * j + 6) % 16), kMd5Sines[17 + j]);
    c = stepG<V, 14>(c, d, a, b, V::word(w, (5 * j + 11) % 16), kMd5Sines[18 + j]);
    b = stepG<V, 20>(b, c, d, a, V::word(w, (5 * j) % 16), kMd5Sines[19 + j]);
  }
#pragma GCC unroll 4
  for (int j = 0; j < 16; j += 4) {
    a = stepH<V, 4>(a, b, c, d, V::word(w, (3 * j + 5) % 16), kMd5Sines[32 + j]);
    d = stepH<V, 11>(d, a, b, c, V::word(w, (3 * j + 8) % 16), kMd5Sines[33 + j]);
    c = stepH<V, 16>(c, d, a, b, V::word(w, (3 * j + 11) % 16), kMd5Sines[34 + j]);
    b = stepH<V, 23>(b, c, d, a, V::word(w, (3 * j + 14) % 16), kMd5Sines[35 + j]);
  }
#pragma GCC unroll 4
  for (int j = 0; j < 16; j += 4) {
    a = stepI<V, 6>(a, b, c, d, V::word(w, (7 * j) % 16), kMd5Sines[48 + j]);
    d = stepI<V, 10>(d, a, b, c, V::word(w, (7 * j + 7) % 16), kMd5Sines[49 + j]);
    c = stepI<V, 15>(c, d, a, b, V::word(w, (7 * j + 14) % 16), kMd5Sines[50 + j]);
    b = stepI<V, 21>(b, c, d, a, V::word(w, (7 * j + 5) % 16), kMd5Sines[51 + j]);
  }
  a0 = V::add(a0, a);
  b0 = V::add(b0, b);
  c0 = V::add(c0, c);
  d0 = V::add(d0, d);
}

}  // namespace
}  // namespace par2
