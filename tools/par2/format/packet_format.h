#pragma once
// The fixed parts of PAR 2.0 packets, shared by the writer and the reader: the 64-byte
// header (magic, length, MD5 of the rest, recovery set id, type), the five types a set
// needs, and little-endian integers. No platform calls: the reader builds anywhere.
#include <cstddef>
#include <cstdint>
#include <string>

namespace par2 {

constexpr std::size_t kHeaderSize = 64;
constexpr char kMagic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};

// The 16-byte packet types.
extern const char kMainType[16];
extern const char kFileDescType[16];
extern const char kSliceChecksumType[16];
extern const char kRecoverySliceType[16];
extern const char kCreatorType[16];

void putU32(std::string& out, std::uint32_t value);
void putU64(std::string& out, std::uint64_t value);
std::uint32_t getU32(const std::uint8_t* at);
std::uint64_t getU64(const std::uint8_t* at);

}  // namespace par2
