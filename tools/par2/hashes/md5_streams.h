#pragma once
// MD5s of many byte streams at once: each stream's bytes may come in any number of parts
// of any length, and the streams go through a kernel's lanes side by side. A lane's run is
// as many whole blocks as a part holds; the bytes of a block that spans two parts are
// carried in the stream until it is whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "par2/hashes/md5_kernels.h"

namespace par2 {

using Md5Digest = std::array<std::uint8_t, 16>;

class Md5Stream {
 public:
  Md5Stream() = default;

  // Adds bytes on this thread, one lane alone.
  void add(const void* data, std::size_t length);
  // The digest of every byte added; the stream starts over.
  Md5Digest finish();

  std::uint64_t length() const { return length_; }

 private:
  friend class Md5Lanes;
  std::uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  std::uint64_t length_ = 0;
  std::uint8_t carry_[kMd5Block] = {};
  std::size_t carried_ = 0;
};

// Bytes for a stream: the parts of one stream are added in the order they are listed.
struct Md5Part {
  Md5Stream* stream;
  const std::uint8_t* data;
  std::size_t length;
};

// Adds every part to its stream, as many streams at once as the kernel has lanes.
void addParts(const Md5Kernel& kernel, const std::vector<Md5Part>& parts);

// MD5 of one buffer.
Md5Digest md5Digest(const void* data, std::size_t length);

}  // namespace par2
