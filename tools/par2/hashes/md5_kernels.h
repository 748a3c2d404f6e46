#pragma once
// MD5's compression function over many streams at once, one stream in each lane of a
// vector: PAR 2.0 hashes every slice and every file, and a stream alone is bound by the
// latency of its chain of additions, so independent streams side by side cost about what
// one costs. Chosen once by CPUID (md5_choice.cpp), with a plain one-lane kernel for any
// processor and as the reference the others are tested against.
#include <cstddef>
#include <cstdint>

namespace par2 {

constexpr std::size_t kMd5Block = 64;
constexpr unsigned kMaxMd5Lanes = 16;

struct Md5Kernel {
  const char* name;
  unsigned lanes;
  // For every lane l: the state (state[l], state[lanes + l], state[2 * lanes + l],
  // state[3 * lanes + l]: A, B, C, D) advanced over blocks whole 64-byte blocks read from
  // data[l] on. Every pointer must be readable for that length; data is not changed.
  void (*compress)(std::uint32_t* state, const std::uint8_t* const* data, std::size_t blocks);
};

extern const Md5Kernel kMd5Scalar;  // 1 lane
extern const Md5Kernel kMd5Sse2;    // 4 lanes
extern const Md5Kernel kMd5Avx2;    // 8 lanes
extern const Md5Kernel kMd5Avx512;  // 16 lanes
bool supported(const Md5Kernel& kernel);

// The kernel of the most lanes this processor runs.
const Md5Kernel& bestMd5Kernel();

}  // namespace par2
