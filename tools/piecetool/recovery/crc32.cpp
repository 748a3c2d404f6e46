/*
 * Feeds zlib chunks of at most 1 GiB, because its length type is narrower than a 64-bit size_t;
 * each chunk continues the CRC of the one before.
 */
#include "crc32.h"

#include <zlib.h>

namespace piecetool::recovery {

std::uint32_t crc32Of(const void* data, std::size_t length, std::uint32_t previous) {
  uLong crc = previous;
  const auto* at = static_cast<const Bytef*>(data);
  while (length > 0) {
    const uInt chunk = length < (1u << 30) ? static_cast<uInt>(length) : (1u << 30);
    crc = crc32(crc, at, chunk);
    at += chunk;
    length -= chunk;
  }
  return static_cast<std::uint32_t>(crc);
}

}  // namespace piecetool::recovery
