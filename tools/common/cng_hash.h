#pragma once
// A hash from the platform (bcrypt.dll, part of Windows), over any number of bytes: the one
// piece under piecetool's SHA-256 and MD5, so that no hashing code is our own.
#include <windows.h>

#include <bcrypt.h>

#include <cstddef>

namespace piecefile_tools {

class CngHash {
 public:
  // provider stays open for as long as the hash lives; name says which hash, in what a
  // failure throws (std::runtime_error).
  CngHash(BCRYPT_ALG_HANDLE provider, const char* name);
  ~CngHash();
  CngHash(const CngHash&) = delete;
  CngHash& operator=(const CngHash&) = delete;

  void add(const void* data, std::size_t length);
  // The digest of everything added since the start, into digest (size bytes); the hash
  // starts over.
  void finish(unsigned char* digest, std::size_t size);

  // Throws, naming the hash and what failed, unless status is a success.
  static void require(NTSTATUS status, const char* name, const char* what);

 private:
  void start();
  BCRYPT_ALG_HANDLE provider_;
  const char* name_;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace piecefile_tools
