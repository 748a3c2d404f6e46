#pragma once
// A file of a recovery set as its File Description and slice checksum packets give it.
#include <cstdint>
#include <string>
#include <vector>

#include "par2/format/digest.h"

namespace par2 {

struct SliceChecksum {
  Digest md5;
  std::uint32_t crc;
};

struct FileEntry {
  Digest id;
  Digest md5, md5Of16k;
  std::uint64_t length = 0;
  std::string name;  // UTF-8, no directory
  std::vector<SliceChecksum> slices;
};

}  // namespace par2
