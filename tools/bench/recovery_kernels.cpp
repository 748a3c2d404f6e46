// Which kernels piecetool's recovery data runs on this processor: the field's
// multiply-accumulate, MD5 over many streams, CRC-32. For the benchmark's report.
#include <cstdio>

#include "par2/field/kernels.h"
#include "par2/hashes/crc32.h"
#include "par2/hashes/md5_kernels.h"
#include "par2/work/workers.h"

int main() {
  using namespace par2;
  const Md5Kernel& md5 = bestMd5Kernel();
  std::printf("field %s, MD5 %s (%u lanes), CRC-32 %s, %u threads, %u-bit\n", bestKernel().name, md5.name, md5.lanes,
              crc32KernelName(), defaultThreads(), static_cast<unsigned>(8 * sizeof(void*)));
  return 0;
}
