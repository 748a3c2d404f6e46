#pragma once
// A 16-byte MD5 digest, as PAR 2.0 uses them for ids and checksums.
#include <array>
#include <cstddef>
#include <cstdint>

namespace par2 {

using Digest = std::array<std::uint8_t, 16>;

// For hash maps keyed by ids: the bytes of an MD5 are spread evenly already.
struct DigestHash {
  std::size_t operator()(const Digest& digest) const noexcept {
    std::size_t value = 0;
    for (std::size_t i = 0; i < sizeof value; ++i) value = (value << 8) | digest[i];
    return value;
  }
};

}  // namespace par2
