#pragma once
// The recovery data of a directory's sets of pieces: every PAR2 file there is read once,
// and each set of pieces gets the recovery set whose files are exactly its pieces (of
// several, the one that fits the pieces there best), checked against the pieces. A set
// whose pieces are all gone is found from its recovery data alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "directories.h"
#include "hashing.h"
#include "recovery/recovery_set.h"
#include "recovery/verify.h"
#include "sets.h"

namespace piecetool {

struct SetRecovery {
  std::wstring output;  // the set's whole file
  std::wstring countText;
  const recovery::RecoverySet* set = nullptr;  // null: none usable
  recovery::SetCheck check;
  std::vector<std::wstring> files;  // the PAR2 files that hold its packets
  std::wstring problem;             // why PAR2 files named for it cannot be used

  std::vector<int> missingPieces() const;  // by index: not there
  std::vector<int> damagedPieces() const;  // there, but not whole
  std::size_t wholePieces() const;          // how many whole pieces its recovery slices rebuild
  bool usable() const { return set != nullptr; }
  bool whole() const { return usable() && check.whole(); }
  bool repairable() const { return usable() && !check.whole() && check.repairable(); }
};

struct DirectoryRecovery {
  recovery::RecoveryFiles files;
  std::vector<SetRecovery> sets;
  // The recovery data of a set, or null.
  const SetRecovery* of(const PieceSet& set) const;
};

// sets: findSets of entries; a set known only from its recovery data is added to it.
DirectoryRecovery findRecovery(const std::wstring& directory, const std::vector<FileEntry>& entries, Sets& sets,
                               ByteCounter counter);

// Whether any PAR2 file is among entries.
bool anyRecoveryFiles(const std::vector<FileEntry>& entries);

}  // namespace piecetool
