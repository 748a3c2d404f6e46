#pragma once
// MD5 from the platform, for single streams read a little at a time (packets, ids, the
// files a caller checks): the reader's Hasher (format/reader_seam.h) as the platform gives
// it. The slices and pieces of a set, many streams at once, go through
// hashes/md5_streams.h instead, and the tests hold that one to this. On Windows it is
// bcrypt.dll's (platform/md5.cpp); the native build of the tests gives OpenSSL's.
#include <cstddef>
#include <memory>

#include "par2/format/digest.h"
#include "par2/format/reader_seam.h"

namespace par2 {

class Md5 final : public Hasher {
 public:
  Md5();  // throws std::runtime_error when the platform has no MD5
  ~Md5() override;
  Md5(Md5&&) noexcept;
  Md5& operator=(Md5&&) noexcept;

  void add(const void* data, std::size_t length) override;
  // The digest of everything added since the start; the hash starts over.
  Digest finish() override;

 private:
  struct Platform;
  std::unique_ptr<Platform> platform_;
};

// One buffer's digest, whichever platform gives the hash.
inline Digest md5Of(const void* data, std::size_t length) {
  Md5 hash;
  hash.add(data, length);
  return hash.finish();
}

}  // namespace par2
