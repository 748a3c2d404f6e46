#pragma once
// PAR 2.0 packets as bytes: the bodies of the five types a set needs, written whole with
// their headers (packet_format.h). All integers little-endian; names padded with NULs to a
// multiple of 4.
#include <cstdint>
#include <string>
#include <vector>

#include "par2/format/file_entry.h"
#include "par2/format/packet_format.h"
#include "par2/platform/md5.h"

namespace par2 {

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

}  // namespace par2
