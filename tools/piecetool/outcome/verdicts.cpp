#include "outcome/verdicts.h"

#include <algorithm>
#include <map>

#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecetool {

Files filesOf(const std::vector<FileEntry>& entries) {
  Files files;
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory) files[entry.name] = entry;
  return files;
}

const FileEntry* madeByCall(const Files& before, const Files& after, const std::wstring& name) {
  const auto now = after.find(name);
  if (now == after.end()) return nullptr;
  const auto was = before.find(name);
  if (was != before.end() && was->second.size == now->second.size && was->second.lastWrite == now->second.lastWrite)
    return nullptr;
  return &now->second;
}

std::vector<CutVerdict> judgeCuts(const Snapshot& before, const Snapshot& after, std::int32_t pieceSize) {
  const Files destinationBefore = filesOf(before.places.back().entries);
  const Files destination = filesOf(after.places.back().entries);
  const Files sourceAfter = filesOf(after.places.front().entries);
  const auto piece = static_cast<std::uint64_t>(pieceSize);
  std::vector<CutVerdict> verdicts;
  for (const auto& [name, entry] : filesOf(before.places.front().entries)) {
    CutVerdict verdict{name, entry.size, piecefile::pieceCount(entry.size, piece)};
    verdict.stillThere = sourceAfter.count(name) != 0;
    // In the order DIVIDEFILE decides: a file of 2 GiB or more is never listed.
    if (entry.size >= piecefile::kSizeLimit) verdict.kind = CutVerdict::Kind::TwoGiBOrMore;
    else if (entry.size <= piece) verdict.kind = CutVerdict::Kind::FitsInOnePiece;
    else if (verdict.count > piecefile::kMaxPieces) verdict.kind = CutVerdict::Kind::MoreThan999Pieces;
    if (verdict.kind != CutVerdict::Kind::NotCut) {
      verdicts.push_back(verdict);
      continue;
    }
    const piecefile::NameParts parts = piecefile::splitName(name);
    const piecefile::ThreeDigits countText(static_cast<int>(verdict.count));
    for (std::uint64_t index = 1; index <= verdict.count && verdict.firstMissing == 0; ++index) {
      const FileEntry* made = madeByCall(destinationBefore, destination,
                                         pieceName(parts.stem, countText.view(), static_cast<int>(index), parts.tail));
      const std::uint64_t expected = index < verdict.count ? piece : entry.size - (verdict.count - 1) * piece;
      if (made == nullptr || made->size != expected) verdict.firstMissing = static_cast<int>(index);
    }
    verdict.kind = verdict.firstMissing == 0 ? CutVerdict::Kind::Cut : CutVerdict::Kind::NotCut;
    verdicts.push_back(verdict);
  }
  return verdicts;
}

std::vector<JoinVerdict> judgeJoins(const Sets& sets, const Snapshot& before, const Snapshot& after) {
  const Files destinationBefore = filesOf(before.places.back().entries);
  const Files destination = filesOf(after.places.back().entries);
  const Files sourceAfter = filesOf(after.places.front().entries);
  std::vector<JoinVerdict> verdicts;
  for (const PieceSet& set : sets.sets) {
    JoinVerdict verdict;
    verdict.set = set;
    for (const auto& [index, size] : set.sizes)
      if (sourceAfter.count(set.pieceName(index)) != 0) verdict.piecesLeft.push_back(index);
    if (!set.missing().empty()) {
      verdict.kind = JoinVerdict::Kind::Incomplete;
    } else if (!set.tooLarge().empty()) {
      verdict.kind = JoinVerdict::Kind::PieceOf2GiBOrMore;
    } else {
      // Of complete sets with one output name, ASSEMBLEFILE takes up only the first listed.
      for (const PieceSet& other : sets.sets)
        if (&other != &set && other.complete() && other.firstListed < set.firstListed &&
            std::find(set.sameOutputAs.begin(), set.sameOutputAs.end(), other.pattern()) != set.sameOutputAs.end() &&
            (verdict.joinedFirst == nullptr || other.firstListed < verdict.joinedFirst->firstListed))
          verdict.joinedFirst = &other;
      const FileEntry* made = madeByCall(destinationBefore, destination, set.outputName());
      if (verdict.joinedFirst != nullptr) verdict.kind = JoinVerdict::Kind::SameOutput;
      else if (made != nullptr && made->size == set.bytes()) verdict.kind = JoinVerdict::Kind::Joined;
      else verdict.kind = JoinVerdict::Kind::NotJoined;
    }
    verdicts.push_back(std::move(verdict));
  }
  return verdicts;
}

}  // namespace piecetool
