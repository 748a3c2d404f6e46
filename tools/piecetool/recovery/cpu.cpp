// Which kernels this processor and this system can run, asked once of CPUID. The wide
// kernels also need the system to save the AVX registers on a thread switch (XGETBV).
#include <cpuid.h>

#include "kernels.h"

namespace piecetool::recovery {

namespace {

struct Features {
  bool ssse3 = false, avx2 = false, gfni = false;

  Features() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    ssse3 = (c & (1u << 9)) != 0;
    const bool osSaves = (c & (1u << 27)) != 0, avx = (c & (1u << 28)) != 0;
    if (!osSaves || !avx) return;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) return;  // the system does not keep the SSE and AVX state
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return;
    avx2 = (b & (1u << 5)) != 0;
    gfni = avx2 && (c & (1u << 8)) != 0;
  }
};

const Features& features() {
  static const Features found;
  return found;
}

}  // namespace

bool supported(const Kernel& kernel) {
  if (&kernel == &kGfniKernel) return features().gfni;
  if (&kernel == &kAvx2Kernel) return features().avx2;
  if (&kernel == &kSsse3Kernel) return features().ssse3;
  return true;
}

const Kernel& bestKernel() {
  static const Kernel& best = supported(kGfniKernel)   ? kGfniKernel
                              : supported(kAvx2Kernel) ? kAvx2Kernel
                              : supported(kSsse3Kernel) ? kSsse3Kernel
                                                        : kScalarKernel;
  return best;
}

}  // namespace piecetool::recovery
