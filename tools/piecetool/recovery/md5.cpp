#include "md5.h"

#include <stdexcept>
#include <string>

namespace piecetool::recovery {

namespace {

void require(NTSTATUS status, const char* what) {
  if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(std::string("MD5: ") + what + " failed");
}

// One provider for the process: opening it is the costly part, and its handle serves any
// number of hashes on any thread. Kept until the process ends.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE opened = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    require(BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
    return handle;
  }();
  return opened;
}

}  // namespace

Md5::Md5() { start(); }

Md5::~Md5() {
  if (hash_ != nullptr) BCryptDestroyHash(hash_);
}

void Md5::start() { require(BCryptCreateHash(provider(), &hash_, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash"); }

void Md5::add(const void* data, std::size_t length) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const ULONG chunk = length < (1u << 30) ? static_cast<ULONG>(length) : (1u << 30);
    require(BCryptHashData(hash_, const_cast<PUCHAR>(at), chunk, 0), "BCryptHashData");
    at += chunk;
    length -= chunk;
  }
}

Digest Md5::finish() {
  Digest digest;
  require(BCryptFinishHash(hash_, digest.data(), static_cast<ULONG>(digest.size()), 0), "BCryptFinishHash");
  BCryptDestroyHash(hash_);
  hash_ = nullptr;
  start();
  return digest;
}

Digest md5Of(const void* data, std::size_t length) {
  Md5 hash;
  hash.add(data, length);
  return hash.finish();
}

}  // namespace piecetool::recovery
