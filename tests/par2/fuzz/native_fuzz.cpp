// The PAR 2.0 reader natively under libFuzzer (and AddressSanitizer), with OpenSSL's MD5
// behind its seam (native/md5_openssl.cpp): tests/par2/fuzz/run-fuzz.sh builds and runs it.
#include <cstddef>
#include <cstdint>

#include "par2/platform/md5.h"
#include "reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static par2::Md5 md5;
  par2::fuzz::readAndCheck(data, size, md5);
  return 0;
}
