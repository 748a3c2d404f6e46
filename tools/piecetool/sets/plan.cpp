/*
 * Filters a source listing down to the work ahead: plannedCuts drops the files that stay whole,
 * and plannedJoins keeps the complete sets that findSets returns.
 */
#include "sets/plan.h"

#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecetool {

std::vector<PlannedCut> plannedCuts(const std::vector<FileEntry>& source, std::int32_t pieceSize) {
  std::vector<PlannedCut> cuts;
  const auto piece = static_cast<std::uint64_t>(pieceSize);
  for (const FileEntry& entry : source) {
    // With pieces of 4096 bytes, a file of 4096 is skipped and one of 4097 goes on to the count.
    if (entry.isDirectory || entry.size <= piece || entry.size >= piecefile::kSizeLimit) continue;
    const std::uint64_t count = piecefile::pieceCount(entry.size, piece);
    if (count <= piecefile::kMaxPieces) cuts.push_back({entry.name, entry.size, static_cast<int>(count)});
  }
  return cuts;
}

std::vector<PieceSet> plannedJoins(const std::vector<FileEntry>& source) {
  std::vector<PieceSet> joins;
  // Sets that share an output name are all kept; their sameOutputAs shows the collision.
  for (const PieceSet& set : findSets(source).sets)
    if (set.complete()) joins.push_back(set);
  return joins;
}

}  // namespace piecetool
