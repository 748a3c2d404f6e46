#pragma once
// SHA-256 from the platform (bcrypt.dll, part of Windows): no hashing code of our own.
#include <windows.h>

#include <bcrypt.h>

#include <cstddef>
#include <string>

#include "common/cng_hash.h"

namespace piecetool {

class Sha256 {
 public:
  Sha256();  // throws std::runtime_error when the platform has no SHA-256

  void add(const void* data, std::size_t length) { hash_.add(data, length); }
  // The digest as 64 lowercase hex digits, as sha256sum writes it; the hash starts over.
  std::string finish();

 private:
  struct Provider {
    Provider();
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE handle = nullptr;
  };
  Provider provider_;  // opened first, closed last
  piecefile_tools::CngHash hash_;
};

}  // namespace piecetool
