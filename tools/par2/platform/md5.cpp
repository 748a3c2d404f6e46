#include "par2/platform/md5.h"

#include <windows.h>

#include <bcrypt.h>

#include "common/cng_hash.h"

namespace par2 {

namespace {

// One provider for the process: opening it is the costly part, and its handle serves any
// number of hashes on any thread. Kept until the process ends.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE opened = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    piecefile_tools::CngHash::require(BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0), "MD5",
                     "BCryptOpenAlgorithmProvider");
    return handle;
  }();
  return opened;
}

}  // namespace

struct Md5::Platform {
  Platform() : hash(provider(), "MD5") {}
  piecefile_tools::CngHash hash;
};

Md5::Md5() : platform_(std::make_unique<Platform>()) {}
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::add(const void* data, std::size_t length) { platform_->hash.add(data, length); }

Digest Md5::finish() {
  Digest digest;
  platform_->hash.finish(digest.data(), digest.size());
  return digest;
}

}  // namespace par2
