/*
 * Computes SHA-256 over data fed in parts: add may be called any number of times, and finish
 * returns the digest and opens a new hash on the same provider, so one object can serve many files
 * in turn.
 */
#include "sha256.h"

#include <stdexcept>

namespace piecetool {

namespace {

void require(NTSTATUS status, const char* what) {
  if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
}

}  // namespace

Sha256::Sha256() {
  require(BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0), "BCryptOpenAlgorithmProvider");
  start();
}

Sha256::~Sha256() {
  // The hash goes first, since it was created from the provider.
  if (hash_ != nullptr) BCryptDestroyHash(hash_);
  if (algorithm_ != nullptr) BCryptCloseAlgorithmProvider(algorithm_, 0);
}

void Sha256::start() { require(BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0), "BCryptCreateHash"); }

void Sha256::add(const void* data, std::size_t length) {
  const auto* at = static_cast<const unsigned char*>(data);
  while (length > 0) {
    // BCryptHashData takes a 32-bit length, so longer data goes in steps of at most 1 GiB.
    const ULONG chunk = length < (1u << 30) ? static_cast<ULONG>(length) : (1u << 30);
    require(BCryptHashData(hash_, const_cast<PUCHAR>(at), chunk, 0), "BCryptHashData");
    at += chunk;
    length -= chunk;
  }
}

std::string Sha256::finish() {
  unsigned char digest[32];
  require(BCryptFinishHash(hash_, digest, sizeof digest, 0), "BCryptFinishHash");
  BCryptDestroyHash(hash_);
  // Cleared so that the destructor does not destroy the handle again if start() throws.
  hash_ = nullptr;
  start();
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

}  // namespace piecetool
