#pragma once
// Recovery sets as the PAR2 files of a directory hold them: every packet whose MD5 holds,
// grouped by recovery set id whichever file and client it came from. A packet that fails
// its MD5 is skipped and the rest are used, so a damaged volume still gives what it has.
//
// The files come from anywhere, so nothing read is used unchecked: a set id must be the
// MD5 of its Main packet, a file id the MD5 of what names the file; every size and count
// is bounded before it sizes anything; what the reading keeps has one budget for the run,
// counted as the memory it takes (the containers' own costs included), and a file that
// would pass it is skipped whole, once sets that cannot be used have made way (so that
// one file cannot keep another's set from being read). Nothing here knows of pieces, commands or messages: a set that
// cannot be used says why as a value.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "par2/format/file_entry.h"
#include "par2/format/file_names.h"
#include "par2/format/packet_scan.h"
#include "par2/format/reader_seam.h"

namespace par2 {

struct RecoverySlice {
  std::size_t file;      // the reader's index of the file
  std::uint64_t offset;  // where its data starts
  std::uint32_t exponent;
};

// Recovery packets of one exponent that differ, at most this many kept beside the first:
// one of them is the genuine slice and the others someone else's, and only a repair whose
// result checks can tell which.
constexpr std::size_t kMostOtherSlices = 3;

enum class SetProblem {
  None,
  NoFiles,              // its Main packet lists no file
  FileListedTwice,      // its Main packet lists one file twice
  FileUndescribed,      // a file of its Main packet has no File Description packet
  BadName,              // a file name that is no bare name (nameProblem says how)
  SliceSizeUnusable,    // 0, or no multiple of 4
  SliceSizeTooLarge,    // more than the library holds in memory (problemValue: that limit)
  SliceSizeBeyondFiles, // larger than its largest file, rounded up to 4
  TooManySlices,        // more input slices than the format's 32768 (however many more)
};

struct RecoverySet {
  Digest id{};
  std::uint64_t sliceSize = 0;
  std::vector<Digest> order;            // the Main packet's files, which numbers the slices
  std::map<Digest, FileEntry> files;    // by id, from File Description packets
  // Whole-file MD5s other than files[id].md5 that packets of the set give one file (a file
  // id binds the name, length and 16 KiB hash, but not the MD5).
  std::map<Digest, std::vector<Digest>> otherMd5s;
  std::map<Digest, std::vector<SliceChecksum>> checksums;  // by id, from the slice checksum packets
  std::set<Digest> checksumsDisagree;   // files given two different slice checksum packets
  std::map<std::uint32_t, RecoverySlice> slices;           // by exponent, each one slice long
  // Other packets of an exponent of slices, one slice long too, with other data.
  std::map<std::uint32_t, std::vector<RecoverySlice>> otherSlices;
  std::vector<std::size_t> foundIn;     // the files that hold any of its packets

  SetProblem problem = SetProblem::None;
  std::string problemName;              // the file concerned, as the packet names it
  NameProblem nameProblem = NameProblem::None;
  std::uint64_t problemValue = 0;

  bool usable() const { return problem == SetProblem::None; }
  // The slices of every file, in the Main packet's order; any number past the format's
  // 32768 is given as 32769.
  std::uint64_t inputSlices() const;
  const FileEntry* file(std::size_t position) const;
  // Whether md5 is one the set's packets give the file: its first, or one of the others.
  bool givesMd5(const FileEntry& entry, const Digest& md5) const;
};

// What reading one file came to.
struct FileReading {
  ScanCount count;          // packets whose MD5 holds (and that agree with themselves), damaged ones
  bool overBudget = false;  // skipped: it would have passed the run's budget
  std::vector<Digest> sets; // the set ids it holds packets of
};

// Why what a file gave was let go of later, to make room for another file's.
struct Dropped {
  std::size_t withoutMain = 0;  // sets of which no Main packet had been read
  std::size_t unusable = 0;     // sets that could not have been used as they stood
};

struct ReaderLimits {
  std::uint64_t keptBudget;    // what the reading of all files may keep
  std::uint64_t largestSlice;  // the largest slice the library holds in memory
};
ReaderLimits defaultLimits();

class RecoveryReader {
 public:
  explicit RecoveryReader(ReaderLimits limits = defaultLimits());
  ~RecoveryReader();
  RecoveryReader(const RecoveryReader&) = delete;
  RecoveryReader& operator=(const RecoveryReader&) = delete;

  // Reads one more file, index being its place in the caller's list. What it holds joins
  // the sets only when the whole file is read and fits the budget. Where it would pass
  // the budget, sets already kept that cannot be used (no Main packet read yet, or one
  // that makes them unusable) are let go of first, the largest first, so that they never
  // keep a usable set's packets out; a file that still does not fit is skipped whole.
  // Throws what the source throws (then nothing of the file is kept).
  FileReading read(std::size_t index, ByteSource& source, Hasher& hasher, void (*counter)(std::uint64_t) = nullptr);

  // The sets that have a Main packet, each judged usable or not; those without are dropped.
  std::deque<RecoverySet> finish();

  std::uint64_t kept() const;  // what the reading keeps now, as the budget counts it
  // By the index of the file that held their packets: sets let go of to make room.
  const std::map<std::size_t, Dropped>& dropped() const { return dropped_; }

  struct Sets;  // the sets as far as their packets have come

 private:
  ReaderLimits limits_;
  std::unique_ptr<Sets> sets_;
  std::map<std::size_t, Dropped> dropped_;
};

}  // namespace par2
