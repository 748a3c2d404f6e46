#pragma once
// The ordinary CRC-32 (zlib's: reflected 0xEDB88320, starting and ending with all ones),
// which PAR 2.0 keeps beside each slice's MD5 as a quick first test.
#include <cstddef>
#include <cstdint>

namespace piecetool::recovery {

// The CRC of previous's bytes followed by these (0 for none before).
std::uint32_t crc32Of(const void* data, std::size_t length, std::uint32_t previous = 0);

}  // namespace piecetool::recovery
