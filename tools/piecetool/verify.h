#pragma once
// Sets of pieces against their checksum files (checksums.h): which pieces are damaged, and
// checksum files whose pieces are not there.
#include <optional>
#include <string>
#include <vector>

#include "checksums.h"
#include "directories.h"
#include "sets.h"

namespace piecetool {

struct SetChecks {
  std::optional<ChecksumFile> file;  // OUTPUT.sha256 in the set's directory, when there is one
  std::vector<int> damaged;          // present pieces whose bytes differ from their line
  std::vector<int> unlisted;         // present pieces the file has no line for
  bool ok() const { return damaged.empty() && unlisted.empty(); }
};

// Every present piece of set read and compared with its line, when the set has a
// checksum file; nothing read when it has none.
SetChecks checkPieces(const std::wstring& directory, const PieceSet& set, ByteCounter counter);

// A checksum file in a directory that holds none of its set's pieces: beside the joined
// file (whose line is then checked), or alone.
struct LoneChecksumFile {
  std::wstring name, wholeName;
  enum class Whole { Missing, Matches, Damaged, Unlisted } whole = Whole::Missing;
  bool ok() const { return whole == Whole::Matches; }
};

std::vector<LoneChecksumFile> loneChecksumFiles(const std::wstring& directory, const std::vector<FileEntry>& entries,
                                                const Sets& sets, ByteCounter counter);

}  // namespace piecetool
