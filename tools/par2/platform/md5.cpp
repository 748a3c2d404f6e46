#include "par2/platform/md5.h"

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

Md5::Md5() : hash_(provider(), "MD5") {}

Digest Md5::finish() {
  Digest digest;
  hash_.finish(digest.data(), digest.size());
  return digest;
}

Digest md5Of(const void* data, std::size_t length) {
  Md5 hash;
  hash.add(data, length);
  return hash.finish();
}

}  // namespace par2
