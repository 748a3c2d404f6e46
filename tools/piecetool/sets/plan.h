#pragma once
// What divide and assemble will ask of the library, known before the call: the files it
// cuts and the sets it joins, as it chooses them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/directories.h"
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

// The sets of a source that ASSEMBLEFILE joins: the complete ones, as findSets orders them.
std::vector<PieceSet> plannedJoins(const std::vector<FileEntry>& source);

}  // namespace piecetool
