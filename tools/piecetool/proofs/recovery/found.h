#pragma once
// The recovery data of a directory's sets of pieces: every PAR2 file there is read once,
// and each set of pieces gets a recovery set that covers all its pieces, checked against
// them. A set whose pieces are all gone is found from its recovery data alone.
//
// PAR2 files come from anywhere, so a recovery set is used only when every name it gives
// is one bare file name of this directory, meeting no listed file under another spelling;
// when two recovery sets describe one file two ways, the one whose MD5s the files there
// match is used, and when that cannot be told neither is. Every set refused, and every
// PAR2 file that holds nothing usable, is named with why.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "par2/recovery_files.h"
#include "par2/verify.h"
#include "platform/directories.h"
#include "platform/hashing.h"
#include "sets/sets.h"

namespace piecetool {

struct SetRecovery {
  std::wstring output;  // the set's whole file
  std::wstring countText;
  const par2::RecoverySet* set = nullptr;  // null: none usable
  par2::SetCheck check;
  std::vector<int> pieceIndex;      // for each file of set: its piece index, or 0 for a file of no piece
  std::vector<std::wstring> files;  // the PAR2 files that hold its packets
  std::wstring problem;             // why PAR2 files named for it cannot be used
  // Other recovery sets that cover the same pieces, the next best first: a repair whose
  // result does not check goes on to them.
  std::vector<SetRecovery> alternatives;

  std::vector<int> missingPieces() const;  // by index: not there
  std::vector<int> damagedPieces() const;  // there, but not whole
  // Pieces there that cannot be read, each with why: "007: another program has it open".
  std::vector<std::wstring> unreadablePieces() const;
  // Files of the recovery set beside the pieces that are not whole, each with why; a
  // piece cannot be rebuilt without them: "notes.txt is missing".
  std::vector<std::wstring> inTheWay() const;
  // Pieces not whole whose recovery data gives them two MD5s (or slice checksums).
  std::vector<int> ambiguousPieces() const;
  // Pieces there, of one byte or more, not one slice of which matches: what the recovery
  // data holds for them may be another file's, so their bytes are never replaced by it.
  std::vector<int> unrecognisedPieces() const;
  std::size_t wholePieces() const;  // how many whole pieces its recovery slices rebuild
  bool usable() const { return set != nullptr; }
  bool whole() const;
  // Its missing and damaged pieces can be rebuilt now.
  bool repairable() const;
};

// A PAR2 file (or the files of one recovery set) named on its own: a set refused, or a file
// that holds nothing usable. Said as "NAME: what: why".
struct RecoveryNote {
  std::vector<std::wstring> files;
  std::wstring what;  // "names a file outside the directory", "no usable recovery data", ...
  std::wstring why;
  bool problem = true;  // false for recovery data of files that are no pieces, which is no fault
  std::wstring name() const;  // "x.par2", or "x.par2 and 2 other files"
  std::wstring text() const;  // "what: why"
};

struct DirectoryRecovery {
  par2::RecoveryFiles files;
  std::vector<SetRecovery> sets;
  std::vector<RecoveryNote> notes;
  // The recovery data of a set, or null.
  const SetRecovery* of(const PieceSet& set) const;
  bool anyProblem() const;
  // The pieces the checks still hold, closed: for a caller that only tells what it found.
  void letGoOfFiles();
  // sets by output and count, so that a directory of many sets is not looked through for each.
  std::map<std::pair<std::wstring, std::wstring>, std::size_t> index;
};

// sets: findSets of entries; a set known only from its recovery data is added to it.
DirectoryRecovery findRecovery(const std::wstring& directory, const std::vector<FileEntry>& entries, Sets& sets,
                               ByteCounter counter);

// Whether any PAR2 file is among entries.
bool anyRecoveryFiles(const std::vector<FileEntry>& entries);

}  // namespace piecetool
