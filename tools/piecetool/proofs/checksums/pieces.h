#pragma once
// Sets of pieces against their checksum files (checksums/file.h): which pieces are damaged, and
// checksum files whose pieces are not there.
#include <optional>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/hashing.h"
#include "proofs/checksums/file.h"
#include "sets/sets.h"

namespace piecetool {

struct SetChecks {
  ChecksumLookup checksums;  // OUTPUT.sha256 in the set's directory
  std::vector<int> damaged;  // present pieces whose bytes differ from a line for them
  std::vector<int> unlisted;  // present pieces the file has no line for
  const std::optional<ChecksumFile>& file() const { return checksums.file; }
  bool ok() const { return damaged.empty() && unlisted.empty() && checksums.unreadable.empty(); }
};

// Every present piece of set read and compared with its lines, when the set has a
// checksum file; nothing read when it has none or it cannot be read.
SetChecks checkPieces(const std::wstring& directory, const PieceSet& set, ByteCounter counter);

// A checksum file in a directory that holds none of its set's pieces: beside the joined
// file (whose lines are then checked), alone, or one that cannot be read.
struct LoneChecksumFile {
  std::wstring name, wholeName;
  enum class Whole { Missing, Matches, Damaged, Unlisted, Unreadable } whole = Whole::Missing;
  std::wstring unreadable;  // why, for Unreadable
  bool ok() const { return whole == Whole::Matches; }
};

std::vector<LoneChecksumFile> loneChecksumFiles(const std::wstring& directory, const std::vector<FileEntry>& entries,
                                                const Sets& sets, ByteCounter counter);

}  // namespace piecetool
