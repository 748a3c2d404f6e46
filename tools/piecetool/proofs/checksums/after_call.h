#pragma once
// What piecetool does around a call with checksums (checksums.h), so that no input is
// deleted before its bytes are known to be in place: it calls the DLL without deleting,
// then checks, and deletes each input itself through the handle that read it for the
// check, as the library would (held with no sharing from the check to the deletion).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/hashing.h"
#include "proofs/checksums/file.h"
#include "proofs/checksums/pieces.h"
#include "sets/sets.h"

namespace piecetool {

struct PlannedCut {
  std::wstring name;
  std::uint64_t size;
  int count;
};

// The files of a source that DIVIDEFILE cuts: larger than one piece, below 2 GiB, at
// most 999 pieces.
std::vector<PlannedCut> plannedCuts(const std::vector<FileEntry>& source, std::int32_t pieceSize);

// After DIVIDEFILE: for each planned cut whose pieces are in the destination, the pieces
// and the source are read; where they agree, NAME.sha256 is written beside the pieces and,
// once it is in place, with deleteSources, the source is deleted. Returns the problems,
// one line each; a source is never deleted when there is one for it, and one cut's
// problem never keeps the next from being finished.
std::vector<std::wstring> finishCuts(const std::wstring& source, const std::wstring& destination,
                                     const std::vector<PlannedCut>& cuts, bool deleteSources, ByteCounter counter);

struct PlannedJoin {
  PieceSet set;
  SetChecks checks;
};

// The complete sets of a source, each with its pieces checked against its checksum file
// where it has one.
std::vector<PlannedJoin> plannedJoins(const std::wstring& source, const std::vector<FileEntry>& entries,
                                      ByteCounter counter);

// "movie.avi: 002 damaged", for every damaged piece of the planned joins.
std::vector<std::wstring> damagedPieces(const std::vector<PlannedJoin>& joins);

// "movie.avi: movie.avi.sha256 cannot be read: it is a directory", for every planned
// join whose checksum file is there but cannot be read: its pieces cannot be checked.
std::vector<std::wstring> unreadableChecksums(const std::vector<PlannedJoin>& joins);

// After ASSEMBLEFILE: each joined file whose set has a checksum file is checked against
// it, and the checksum file goes beside it (moved when the pieces are deleted). With
// deletePieces, the pieces of each joined set are read again, held, and deleted when they
// make the joined file (and match their lines), and only once its checksum file is in
// place beside it; then the old checksum file goes. A set whose checksum file cannot be
// read keeps its pieces. Returns the problems, one line each; each set is finished, or
// left whole, on its own.
std::vector<std::wstring> finishJoins(const std::wstring& source, const std::wstring& destination,
                                      const std::vector<PlannedJoin>& joins, bool deletePieces,
                                      bool sameDirectory, ByteCounter counter);

}  // namespace piecetool
