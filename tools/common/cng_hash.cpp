#include "common/cng_hash.h"

#include <stdexcept>
#include <string>

#include "common/error_words.h"

namespace piecefile_tools {

void CngHash::require(NTSTATUS status, const char* name, const char* what) {
  if (!BCRYPT_SUCCESS(status)) throw Failure(std::string(name) + ": " + what + " failed");
}

CngHash::CngHash(BCRYPT_ALG_HANDLE provider, const char* name) : provider_(provider), name_(name) { start(); }

CngHash::~CngHash() {
  if (hash_ != nullptr) BCryptDestroyHash(hash_);
}

void CngHash::start() {
  require(BCryptCreateHash(provider_, &hash_, nullptr, 0, nullptr, 0, 0), name_, "BCryptCreateHash");
}

void CngHash::add(const void* data, std::size_t length) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (length > 0) {
    const ULONG chunk = length < (1u << 30) ? static_cast<ULONG>(length) : (1u << 30);
    require(BCryptHashData(hash_, const_cast<PUCHAR>(at), chunk, 0), name_, "BCryptHashData");
    at += chunk;
    length -= chunk;
  }
}

void CngHash::finish(unsigned char* digest, std::size_t size) {
  require(BCryptFinishHash(hash_, digest, static_cast<ULONG>(size), 0), name_, "BCryptFinishHash");
  BCryptDestroyHash(hash_);
  hash_ = nullptr;
  start();
}

}  // namespace piecefile_tools
