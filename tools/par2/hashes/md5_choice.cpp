// Which MD5 kernels this processor and this system can run (processor.h).
#include "par2/field/processor.h"
#include "par2/hashes/md5_kernels.h"

namespace par2 {

bool supported(const Md5Kernel& kernel) {
  if (&kernel == &kMd5Avx512) return processor().avx512;
  if (&kernel == &kMd5Avx2) return processor().avx2;
  if (&kernel == &kMd5Sse2) return processor().sse2;
  return true;
}

const Md5Kernel& bestMd5Kernel() {
  static const Md5Kernel& best = supported(kMd5Avx512) ? kMd5Avx512
                                 : supported(kMd5Avx2) ? kMd5Avx2
                                 : supported(kMd5Sse2) ? kMd5Sse2
                                                       : kMd5Scalar;
  return best;
}

}  // namespace par2
