#pragma once
// MD5 from the platform (bcrypt.dll, part of Windows), for single streams read a little at
// a time (packets, ids, the files assemble checks). The slices and pieces of a set, many
// streams at once, go through hashes/md5_streams.h instead, and the tests hold that one
// to this.
#include <windows.h>

#include <bcrypt.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/cng_hash.h"
#include "par2/format/digest.h"

namespace par2 {

class Md5 {
 public:
  Md5();  // throws std::runtime_error when the platform has no MD5

  void add(const void* data, std::size_t length) { hash_.add(data, length); }
  // The digest of everything added since the start; the hash starts over.
  Digest finish();

 private:
  piecefile_tools::CngHash hash_;
};

Digest md5Of(const void* data, std::size_t length);

}  // namespace par2
