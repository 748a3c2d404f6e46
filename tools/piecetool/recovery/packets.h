#pragma once
// PAR 2.0 packets as bytes: the 64-byte header (magic, length, MD5 of the rest, recovery
// set id, type) and the bodies of the five types a set needs. All integers little-endian;
// names padded with NULs to a multiple of 4.
#include <cstdint>
#include <string>
#include <vector>

#include "md5.h"

namespace piecetool::recovery {

constexpr std::size_t kHeaderSize = 64;
constexpr char kMagic[8] = {'P', 'A', 'R', '2', '\0', 'P', 'K', 'T'};

// The 16-byte packet types.
extern const char kMainType[16];
extern const char kFileDescType[16];
extern const char kSliceChecksumType[16];
extern const char kRecoverySliceType[16];
extern const char kCreatorType[16];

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

// MD5 of (16 KiB hash, length, name): what names a file in every packet about it.
Digest fileId(const Digest& md5Of16k, std::uint64_t length, const std::string& name);

// The order of the Main packet, which numbers the slices: ids as 128-bit little-endian
// integers, compared from their last byte down.
bool idBefore(const Digest& a, const Digest& b);

std::string mainBody(std::uint64_t sliceSize, const std::vector<Digest>& orderedIds);
std::string fileDescriptionBody(const FileEntry& file);
std::string sliceChecksumBody(const FileEntry& file);
std::string creatorBody(const std::string& text);

// A whole packet: header and body (a multiple of 4 bytes).
std::string packet(const Digest& setId, const char (&type)[16], const std::string& body);

// The header of a recovery slice packet for sliceSize bytes of data, with the MD5 of the
// packet over setId, type, exponent and data.
std::string recoveryHeader(const Digest& setId, std::uint32_t exponent, const std::uint8_t* data,
                           std::uint64_t sliceSize);
// The same header with its MD5 left to the caller (many slices hashed at once): the MD5
// of the header from byte 32 on, then of the data, goes in with setPacketMd5.
std::string recoveryHeaderToHash(const Digest& setId, std::uint32_t exponent, std::uint64_t sliceSize);
void setPacketMd5(std::string& header, const Digest& md5);

void putU32(std::string& out, std::uint32_t value);
void putU64(std::string& out, std::uint64_t value);
std::uint32_t getU32(const std::uint8_t* at);
std::uint64_t getU64(const std::uint8_t* at);

}  // namespace piecetool::recovery
