#pragma once
// The ordinary CRC-32 (zlib's: reflected 0xEDB88320, starting and ending with all ones),
// which PAR 2.0 keeps beside each slice's MD5 as a quick first test. Folded 64 bytes at a
// time with carry-less multiplication where the processor has it (crc32_pclmul.cpp), byte
// by byte with zlib's tables elsewhere and for the last bytes.
#include <cstddef>
#include <cstdint>

namespace par2 {

// The CRC of previous's bytes followed by these (0 for none before).
std::uint32_t crc32Of(const void* data, std::size_t length, std::uint32_t previous = 0);

// The CRC of previous's bytes followed by length zero bytes, in time that grows with the
// digits of length, not with length: a slice padded far past its file costs no more than
// a short one.
std::uint32_t crc32OfZeros(std::uint64_t length, std::uint32_t previous = 0);

// The same in zlib's code alone: for processors without PCLMULQDQ, and the reference.
std::uint32_t crc32Plain(const void* data, std::size_t length, std::uint32_t previous = 0);

// Which of the two crc32Of uses here.
const char* crc32KernelName();

// The folding kernel: bytes (a multiple of 64, at least 128) as the CRC register
// sees them, with start XORed into the first four, folded into 16 bytes of the same
// remainder. Only where processor().pclmul.
void crc32FoldPclmul(const std::uint8_t* data, std::size_t bytes, std::uint32_t start, const std::uint64_t* constants,
                     std::uint8_t* folded);

}  // namespace par2
