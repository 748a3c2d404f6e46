// Which field kernels this processor and this system can run (processor.h).
#include "par2/field/kernels.h"
#include "par2/field/processor.h"

namespace par2 {

// A kernel matching none of the four tests counts as supported, which fits kScalarKernel, the last
// resort of bestKernel.
bool supported(const Kernel& kernel) {
  if (&kernel == &kGfni512Kernel) return processor().gfni && processor().avx512;
  if (&kernel == &kGfniKernel) return processor().gfni;
  if (&kernel == &kAvx2Kernel) return processor().avx2;
  if (&kernel == &kSsse3Kernel) return processor().ssse3;
  return true;
}

// The choice is made once, on the first call, and kept; the order of the tests is the order of
// preference.
const Kernel& bestKernel() {
  static const Kernel& best = supported(kGfni512Kernel) ? kGfni512Kernel
                              : supported(kGfniKernel)   ? kGfniKernel
                              : supported(kAvx2Kernel) ? kAvx2Kernel
                              : supported(kSsse3Kernel) ? kSsse3Kernel
                                                        : kScalarKernel;
  return best;
}

}  // namespace par2
