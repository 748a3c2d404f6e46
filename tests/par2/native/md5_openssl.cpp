// par2::Md5 natively, from OpenSSL: what the platform gives on Windows (bcrypt.dll), for
// the native build of the PAR 2.0 library's tests and fuzzer.
#include <openssl/evp.h>

#include <new>
#include <stdexcept>

#include "par2/platform/md5.h"

namespace par2 {

struct Md5::Platform {
  Platform() : context(EVP_MD_CTX_new()) {
    if (context == nullptr) throw std::bad_alloc();
    if (EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5: EVP_DigestInit_ex failed");
  }
  ~Platform() { EVP_MD_CTX_free(context); }
  EVP_MD_CTX* context;
};

Md5::Md5() : platform_(std::make_unique<Platform>()) {}
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::add(const void* data, std::size_t length) { EVP_DigestUpdate(platform_->context, data, length); }

Digest Md5::finish() {
  Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(platform_->context, digest.data(), &length);
  EVP_DigestInit_ex(platform_->context, EVP_md5(), nullptr);
  return digest;
}

}  // namespace par2
