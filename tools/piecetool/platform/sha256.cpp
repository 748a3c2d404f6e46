/*
 * Hashes through a CNG algorithm handle that Provider opens and closes, and writes the digest as
 * text.
 */
#include "platform/sha256.h"

namespace piecetool {

Sha256::Provider::Provider() {
  piecefile_tools::CngHash::require(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0), "SHA-256",
                   "BCryptOpenAlgorithmProvider");
}

Sha256::Provider::~Provider() {
  if (handle != nullptr) BCryptCloseAlgorithmProvider(handle, 0);
}

Sha256::Sha256() : hash_(provider_.handle, "SHA-256") {}

std::string Sha256::finish() {
  unsigned char digest[32];
  hash_.finish(digest, sizeof digest);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  // The high four bits come first, so the byte 0x3A becomes "3a" and 32 bytes become 64
  // characters.
  for (unsigned char byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

}  // namespace piecetool
