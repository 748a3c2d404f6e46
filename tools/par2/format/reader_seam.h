#pragma once
// What the PAR 2.0 reader needs from its platform, and nothing more: bytes of a file at
// any offset, and MD5. On Windows these are platform/input_file.h and platform/md5.h;
// the tests and the fuzzers give it memory, and natively OpenSSL's MD5, so the same
// parsing runs outside Windows.
#include <cstddef>
#include <cstdint>

#include "par2/format/digest.h"

namespace par2 {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Up to length bytes from offset; fewer only where the file ends. May throw a
  // std::runtime_error when the read fails.
  virtual std::size_t readAt(std::uint64_t offset, void* into, std::size_t length) const = 0;
};

class Hasher {
 public:
  virtual ~Hasher() = default;
  virtual void add(const void* data, std::size_t length) = 0;
  // The digest of everything added since the last finish; the hash starts over.
  virtual Digest finish() = 0;
};

}  // namespace par2
