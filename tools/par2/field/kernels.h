#pragma once
// The one costly operation of recovery data: dst ^= c * src over a run of 16-bit words,
// for a constant c, done by the fastest kernel the processor has (chosen once, by CPUID).
//
// The kernels work on the split layout: each 64 bytes of a slice hold 32 words as their
// 32 low bytes, then their 32 high bytes, so that a vector of low bytes and one of high
// bytes come with two loads. An input slice is converted once and serves every recovery
// slice; a result is converted back once at the end.
#include <cstddef>
#include <cstdint>

namespace par2 {

constexpr std::size_t kUnit = 64;  // bytes of one block of 32 words in the split layout

// Everything the kernels need to multiply by one constant, made once per constant.
struct Multiplier {
  // nibbles[k] and nibbles[4 + k]: the low and high bytes of c * (v << 4k), v = 0..15.
  alignas(16) std::uint8_t nibbles[8][16];
  // The 8x8 bit matrices of GF2P8AFFINEQB: low from low, low from high, high from low,
  // high from high byte.
  alignas(8) std::uint64_t affine[4];
  std::uint16_t value;
};

Multiplier multiplierFor(std::uint16_t c);

// The layout conversions in SSE2 (kernel_ssse3.cpp), which every x86 kernel uses.
void splitSse2(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);
void joinSse2(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);

struct Kernel {
  const char* name;
  // dst ^= m * src; bytes a multiple of kUnit.
  void (*mulAdd)(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes, const Multiplier& m);
  // dst ^= the sum of multipliers[i] * srcs[i] over count inputs: one load and store of dst
  // for them all where the kernel keeps the sums in registers.
  void (*mulAddMany)(std::uint8_t* dst, const std::uint8_t* const* srcs, const Multiplier* const* multipliers,
                     std::size_t count, std::size_t bytes);
  // Plain little-endian words to the split layout and back; bytes a multiple of kUnit.
  // dst may be src: a batch is converted where it was read.
  void (*toSplit)(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);
  void (*fromSplit)(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes);
};

// mulAddMany for a kernel that has only mulAdd: one input after the other.
template <void (*MulAdd)(std::uint8_t*, const std::uint8_t*, std::size_t, const Multiplier&)>
void mulAddEach(std::uint8_t* dst, const std::uint8_t* const* srcs, const Multiplier* const* multipliers,
                std::size_t count, std::size_t bytes) {
  for (std::size_t i = 0; i < count; ++i) MulAdd(dst, srcs[i], bytes, *multipliers[i]);
}

// Each kernel; a SIMD one may only be called where supported() says the processor (and
// the system, which must save the wide registers) has its instructions.
extern const Kernel kScalarKernel;
extern const Kernel kSsse3Kernel;
extern const Kernel kAvx2Kernel;
extern const Kernel kGfniKernel;
extern const Kernel kGfni512Kernel;
bool supported(const Kernel& kernel);

// The fastest supported kernel.
const Kernel& bestKernel();

}  // namespace par2
