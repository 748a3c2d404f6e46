#pragma once
// SHA-256 from the platform (bcrypt.dll, part of Windows): no hashing code of our own.
#include <windows.h>

#include <bcrypt.h>

#include <cstddef>
#include <string>

namespace piecetool {

class Sha256 {
 public:
  Sha256();  // throws std::runtime_error when the platform has no SHA-256
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(const void* data, std::size_t length);
  // The digest as 64 lowercase hex digits, as sha256sum writes it; the hash starts over.
  std::string finish();

 private:
  void start();
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace piecetool
