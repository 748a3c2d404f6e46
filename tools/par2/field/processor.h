#pragma once
// What this processor and this system can run, asked of CPUID once: the field kernels and
// the hashes each pick the fastest of theirs from it. The wide vectors also need the
// system to keep their registers on a thread switch (XGETBV).
namespace par2 {

struct Processor {
  bool sse2 = false, ssse3 = false, pclmul = false;
  bool avx2 = false, gfni = false;  // gfni: on 256-bit vectors, with AVX2
  bool avx512 = false;              // F, BW and VL, with the system keeping the 512-bit state
};

const Processor& processor();

}  // namespace par2
