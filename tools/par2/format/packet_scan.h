#pragma once
// Finding the packets of one PAR2 file, in time and memory linear in its size whatever it
// holds. A PAR2 file is packets in any order; a reader looks for the magic, checks the
// packet's MD5 and skips one that fails, resuming 8 bytes on. Two rules keep that linear:
// - only the types a set is made of are hashed, and only with a length their type can
//   have (a File Description no longer than the longest Windows name needs); other types
//   and impossible lengths are stepped over without a hash;
// - a false header can claim any length, and every header inside its claimed extent
//   claims as much again: a candidate that starts where a failed one claimed to be is
//   hashed only while the bytes hashed for such candidates stay below the file's size
//   (a damaged length field costs one such extent; a header every 64 bytes costs one).
//   Failed candidates that start past every failed extent never overlap, and packets
//   that hold never overlap, so the whole scan hashes at most about three times the file.
#include <cstddef>
#include <cstdint>

#include "par2/format/digest.h"
#include "par2/format/reader_seam.h"

namespace par2 {

enum class PacketKind { Main, FileDescription, SliceChecksums, RecoverySlice };

// The longest body each kind may have here.
constexpr std::size_t kMostFilesInMain = 65536;
std::uint64_t longestBody(PacketKind kind, std::uint64_t largestSlice);

class PacketSink {
 public:
  virtual ~PacketSink() = default;
  // A packet whose MD5 holds: its whole body (at most longestBody bytes), valid until
  // the call returns. Never a recovery slice, whose data is not kept.
  virtual void packet(const Digest& setId, PacketKind kind, const std::uint8_t* body, std::size_t length) = 0;
  // A recovery slice packet whose MD5 holds: where its data is in the file, and the MD5
  // (which tells two packets of one exponent apart without their data).
  virtual void recoverySlice(const Digest& setId, std::uint32_t exponent, std::uint64_t dataOffset,
                             std::uint64_t dataLength, const Digest& packetMd5) = 0;
};

struct ScanCount {
  std::size_t packets = 0;  // whose MD5 holds, of the kinds above
  std::size_t damaged = 0;  // headers of those kinds that were not such packets
};

// largestSlice bounds a recovery slice's data; counter, when given, is told of the bytes
// hashed. Throws what the source throws.
ScanCount scanPackets(ByteSource& source, Hasher& hasher, PacketSink& sink, std::uint64_t largestSlice,
                      void (*counter)(std::uint64_t) = nullptr);

}  // namespace par2
