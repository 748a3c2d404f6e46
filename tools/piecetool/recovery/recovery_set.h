#pragma once
// Recovery sets as the PAR2 files of a directory hold them: every packet whose MD5 holds,
// grouped by recovery set id, whichever file and client it came from. A packet that fails
// its MD5 is skipped and the rest are used, so a damaged volume still gives what it has.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "packets.h"

namespace piecetool::recovery {

struct RecoverySlice {
  std::size_t file;         // into RecoveryFiles::names
  std::uint64_t offset;     // where its data starts
  std::uint32_t exponent;
};

struct RecoverySet {
  Digest id{};
  bool hasMain = false;
  std::uint64_t sliceSize = 0;
  std::vector<Digest> order;            // the Main packet's files, which numbers the slices
  std::map<Digest, FileEntry> files;    // by id, from File Description packets
  std::map<Digest, std::vector<SliceChecksum>> checksums;  // by id, from the slice checksum packets
  std::map<std::uint32_t, RecoverySlice> slices;           // by exponent, one of each
  std::vector<std::size_t> foundIn;     // the files that hold any of its packets

  // Main packet, a description of every file and a slice size that makes sense.
  bool usable() const;
  // The slices of every file, in the Main packet's order.
  std::uint64_t inputSlices() const;
  const FileEntry* file(std::size_t position) const;
};

struct RecoveryFiles {
  std::vector<std::wstring> names;           // the PAR2 files read
  std::vector<std::wstring> unreadable;      // "NAME: why", for those that cannot be read
  std::vector<std::uint64_t> sizes;          // of names, as read
  std::deque<RecoverySet> sets;             // a deque: what refers to one set stays valid
  std::size_t damagedPackets = 0;            // packets whose MD5 failed
  std::vector<std::size_t> damagedIn;        // of them, in each of names
};

// Reads every one of names (PAR2 files in directory). Throws when the memory runs out.
RecoveryFiles readRecoveryFiles(const std::wstring& directory, const std::vector<std::wstring>& names,
                                void (*counter)(std::uint64_t) = nullptr);

// Whether a file name is one of a PAR2 set's: ends in ".par2", letter case aside.
bool isPar2Name(const std::wstring& name);

}  // namespace piecetool::recovery
