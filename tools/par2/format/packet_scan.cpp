#include "par2/format/packet_scan.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "par2/format/packet_format.h"

namespace par2 {

namespace {

constexpr std::size_t kWindow = std::size_t{1} << 20;
// The slices one file may have (the format's 32768 constants), for its checksum packet.
constexpr std::uint64_t kMostSlicesOfFile = 32768;
// A File Description: file id, two MD5s, the length, and the name, padded to 4.
constexpr std::uint64_t kFileDescriptionFixed = 56;
constexpr std::uint64_t kLongestFileName = 768;  // 255 UTF-16 units as UTF-8, padded

std::optional<PacketKind> kindOf(const std::uint8_t* type) {
  if (std::memcmp(type, kMainType, 16) == 0) return PacketKind::Main;
  if (std::memcmp(type, kFileDescType, 16) == 0) return PacketKind::FileDescription;
  if (std::memcmp(type, kSliceChecksumType, 16) == 0) return PacketKind::SliceChecksums;
  if (std::memcmp(type, kRecoverySliceType, 16) == 0) return PacketKind::RecoverySlice;
  return std::nullopt;
}

std::uint64_t shortestBody(PacketKind kind) {
  switch (kind) {
    case PacketKind::Main: return 12;
    case PacketKind::FileDescription: return kFileDescriptionFixed;
    case PacketKind::SliceChecksums: return 16;
    case PacketKind::RecoverySlice: return 8;
  }
  return 0;
}

Digest digestAt(const std::uint8_t* at) {
  Digest digest;
  std::memcpy(digest.data(), at, digest.size());
  return digest;
}

class Scanner {
 public:
  Scanner(ByteSource& source, Hasher& hasher, PacketSink& sink, std::uint64_t largestSlice,
          void (*counter)(std::uint64_t))
      : source_(source), hasher_(hasher), sink_(sink), largestSlice_(largestSlice), counter_(counter),
        size_(source.size()), window_(kWindow), cache_(2 * kWindow), insideBudget_(size_) {}

  ScanCount scan() {
    std::uint64_t at = 0;
    while (true) {
      // Packets follow each other: the next one is looked for only where it is not.
      const std::optional<std::uint64_t> found = magicAt(at) ? std::optional<std::uint64_t>(at) : nextMagic(at);
      if (!found) return count_;
      const std::uint64_t next = readPacket(*found);
      at = next != 0 ? next : *found + sizeof kMagic;
    }
  }

 private:
  // Reads through a window of the file, so that thousands of small packets cost a few
  // large reads.
  std::size_t readAt(std::uint64_t offset, void* into, std::size_t length) {
    if (length > cache_.size()) return source_.readAt(offset, into, length);
    if (offset < cacheStart_ || offset + length > cacheStart_ + cacheLength_) {
      cacheStart_ = offset;
      cacheLength_ = source_.readAt(offset, cache_.data(), cache_.size());
    }
    const std::size_t available =
        offset >= cacheStart_ + cacheLength_ ? 0 : static_cast<std::size_t>(cacheStart_ + cacheLength_ - offset);
    const std::size_t got = std::min(length, available);
    std::memcpy(into, cache_.data() + (offset - cacheStart_), got);
    return got;
  }
  bool readExactly(std::uint64_t offset, void* into, std::size_t length) {
    return readAt(offset, into, length) == length;
  }

  bool magicAt(std::uint64_t at) {
    std::uint8_t bytes[sizeof kMagic];
    return at + kHeaderSize <= size_ && readExactly(at, bytes, sizeof bytes) &&
           std::memcmp(bytes, kMagic, sizeof kMagic) == 0;
  }

  // Looked for in the cache itself, refilled only where it ends: every byte is read once
  // however many headers there are to resume after.
  std::optional<std::uint64_t> nextMagic(std::uint64_t from) {
    while (from + kHeaderSize <= size_) {
      if (from < cacheStart_ || from + sizeof kMagic > cacheStart_ + cacheLength_) {
        cacheStart_ = from;
        cacheLength_ = source_.readAt(from, cache_.data(), cache_.size());
      }
      const std::size_t got = static_cast<std::size_t>(cacheStart_ + cacheLength_ - from);
      if (got < sizeof kMagic) return std::nullopt;
      const std::uint8_t* begin = cache_.data() + (from - cacheStart_);
      const std::uint8_t* end = begin + got - sizeof kMagic + 1;
      for (const std::uint8_t* p = begin; p < end; ++p) {
        p = static_cast<const std::uint8_t*>(std::memchr(p, 'P', static_cast<std::size_t>(end - p)));
        if (p == nullptr) break;
        if (std::memcmp(p, kMagic, sizeof kMagic) == 0) return from + static_cast<std::uint64_t>(p - begin);
      }
      from += got - sizeof kMagic + 1;
    }
    return std::nullopt;
  }

  std::uint64_t damaged() {
    ++count_.damaged;
    return 0;
  }

  // The end of the packet at offset when it is one of ours and its MD5 holds, else 0.
  std::uint64_t readPacket(std::uint64_t offset) {
    std::uint8_t header[kHeaderSize];
    if (!readExactly(offset, header, sizeof header)) return 0;
    const std::optional<PacketKind> kind = kindOf(header + 48);
    if (!kind) return 0;  // another client's type, or no packet: its bytes are looked through
    const std::uint64_t length = getU64(header + 8);
    if (length < kHeaderSize || length % 4 != 0 || length - kHeaderSize < shortestBody(*kind) ||
        length - kHeaderSize > longestBody(*kind, largestSlice_) || length > size_ - offset)
      return damaged();
    if (offset < failedUntil_) {
      if (length > insideBudget_) return damaged();
      insideBudget_ -= length;
    }
    const std::uint64_t bodyLength = length - kHeaderSize;
    const bool keep = *kind != PacketKind::RecoverySlice;
    if (keep) body_.resize(static_cast<std::size_t>(bodyLength));
    hasher_.add(header + 32, kHeaderSize - 32);
    std::uint32_t exponent = 0;
    for (std::uint64_t done = 0; done < bodyLength;) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(window_.size(), bodyLength - done));
      std::uint8_t* into = keep ? body_.data() + done : window_.data();
      if (!readExactly(offset + kHeaderSize + done, into, chunk)) {
        hasher_.finish();  // starts it over for the next packet
        return damaged();
      }
      if (!keep && done == 0) exponent = getU32(into);
      hasher_.add(into, chunk);
      if (counter_ != nullptr) counter_(chunk);
      done += chunk;
    }
    if (hasher_.finish() != digestAt(header + 16)) {
      failedUntil_ = std::max(failedUntil_, offset + length);
      return damaged();
    }
    ++count_.packets;
    const Digest setId = digestAt(header + 32);
    if (keep) sink_.packet(setId, *kind, body_.data(), body_.size());
    else sink_.recoverySlice(setId, exponent, offset + kHeaderSize + 4, bodyLength - 4, digestAt(header + 16));
    return offset + length;
  }

  ByteSource& source_;
  Hasher& hasher_;
  PacketSink& sink_;
  std::uint64_t largestSlice_;
  void (*counter_)(std::uint64_t);
  std::uint64_t size_;
  std::vector<std::uint8_t> window_, cache_, body_;
  std::uint64_t cacheStart_ = 0;
  std::size_t cacheLength_ = 0;
  std::uint64_t failedUntil_ = 0;  // the end of the furthest extent a failed packet claimed
  std::uint64_t insideBudget_;     // what candidates inside such extents may still cost
  ScanCount count_;
};

}  // namespace

std::uint64_t longestBody(PacketKind kind, std::uint64_t largestSlice) {
  switch (kind) {
    case PacketKind::Main: return 12 + 16 * std::uint64_t{kMostFilesInMain};
    case PacketKind::FileDescription: return kFileDescriptionFixed + kLongestFileName;
    case PacketKind::SliceChecksums: return 16 + 20 * kMostSlicesOfFile;
    case PacketKind::RecoverySlice: return 4 + largestSlice;
  }
  return 0;
}

ScanCount scanPackets(ByteSource& source, Hasher& hasher, PacketSink& sink, std::uint64_t largestSlice,
                      void (*counter)(std::uint64_t)) {
  return Scanner(source, hasher, sink, largestSlice, counter).scan();
}

}  // namespace par2
