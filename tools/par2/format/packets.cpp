/*
 * Builds packets as byte strings: the body functions lay out fields in order, and packet() puts a
 * header in front. The MD5 covers bytes after its own field, so a header is first written with 16
 * zero bytes there and patched once the hash is known. Recovery slices get only a header with the
 * exponent, so their data is hashed without being copied into a string.
 */
#include "par2/format/packets.h"

#include <cstring>

namespace par2 {

namespace {

void putDigest(std::string& out, const Digest& digest) {
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}

void padToFour(std::string& out) {
  while (out.size() % 4 != 0) out += '\0';
}

}  // namespace

// The name goes in without padding: the reader strips trailing NULs before it recomputes this id.
Digest fileId(const Digest& md5Of16k, std::uint64_t length, const std::string& name) {
  std::string input;
  putDigest(input, md5Of16k);
  putU64(input, length);
  input += name;
  return md5Of(input.data(), input.size());
}

// Equal ids give false, as a sort's comparison must.
bool idBefore(const Digest& a, const Digest& b) {
  for (int i = 15; i >= 0; --i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

// Ids are written as given, neither sorted nor checked for duplicates.
std::string mainBody(std::uint64_t sliceSize, const std::vector<Digest>& orderedIds) {
  std::string body;
  putU64(body, sliceSize);
  putU32(body, static_cast<std::uint32_t>(orderedIds.size()));
  for (const Digest& id : orderedIds) putDigest(body, id);
  return body;
}

std::string fileDescriptionBody(const FileEntry& file) {
  std::string body;
  putDigest(body, file.id);
  putDigest(body, file.md5);
  putDigest(body, file.md5Of16k);
  putU64(body, file.length);
  body += file.name;
  // Pads the whole body, which works because the fields before the name take 56 bytes: a 5-byte
  // name makes 61, padded to 64.
  padToFour(body);
  return body;
}

// 16 bytes, then 20 per slice, so no padding is needed.
std::string sliceChecksumBody(const FileEntry& file) {
  std::string body;
  putDigest(body, file.id);
  for (const SliceChecksum& slice : file.slices) {
    putDigest(body, slice.md5);
    putU32(body, slice.crc);
  }
  return body;
}

std::string creatorBody(const std::string& text) {
  std::string body = text;
  padToFour(body);
  return body;
}

namespace {

std::string headerFields(const Digest& setId, const char (&type)[16], std::uint64_t length) {
  std::string header(kMagic, sizeof kMagic);
  putU64(header, length);
  header.append(16, '\0');  // the MD5, filled in once known
  putDigest(header, setId);
  header.append(type, sizeof type);
  return header;
}

void setDigest(std::string& header, const Digest& digest) {
  // Offset 16 follows the magic and the 8-byte length.
  std::memcpy(&header[16], digest.data(), digest.size());
}

}  // namespace

std::string packet(const Digest& setId, const char (&type)[16], const std::string& body) {
  std::string whole = headerFields(setId, type, kHeaderSize + body.size()) + body;
  setDigest(whole, md5Of(whole.data() + 32, whole.size() - 32));
  return whole;
}

std::string recoveryHeaderToHash(const Digest& setId, std::uint32_t exponent, std::uint64_t sliceSize) {
  // The length counts the 4-byte exponent and the data, though neither is in the string yet.
  std::string header = headerFields(setId, kRecoverySliceType, kHeaderSize + 4 + sliceSize);
  putU32(header, exponent);
  return header;
}

void setPacketMd5(std::string& header, const Digest& md5) { setDigest(header, md5); }

std::string recoveryHeader(const Digest& setId, std::uint32_t exponent, const std::uint8_t* data,
                           std::uint64_t sliceSize) {
  std::string header = recoveryHeaderToHash(setId, exponent, sliceSize);
  Md5 hash;
  hash.add(header.data() + 32, header.size() - 32);
  hash.add(data, static_cast<std::size_t>(sliceSize));
  setDigest(header, hash.finish());
  return header;
}

}  // namespace par2
