// The PAR 2.0 reader natively under libFuzzer (and AddressSanitizer), with OpenSSL's MD5
// behind its seam: tests/fuzz/run-fuzz.sh builds and runs it.
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>

#include "reader_check.h"

namespace {

class OpenSslMd5 : public par2::Hasher {
 public:
  OpenSslMd5() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_, EVP_md5(), nullptr); }
  ~OpenSslMd5() override { EVP_MD_CTX_free(context_); }
  void add(const void* data, std::size_t length) override { EVP_DigestUpdate(context_, data, length); }
  par2::Digest finish() override {
    par2::Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest.data(), &length);
    EVP_DigestInit_ex(context_, EVP_md5(), nullptr);
    return digest;
  }

 private:
  EVP_MD_CTX* context_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static OpenSslMd5 md5;
  piecetool::fuzz::readAndCheck(data, size, md5);
  return 0;
}
