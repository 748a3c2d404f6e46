#include "pieces/assemble.h"

#include <unordered_map>
#include <vector>

#include "pieces/copy.h"
#include "pieces/failure_record.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecefile {

namespace {

// The pieces 1..count that the list still holds, by name; each one found is consumed,
// found or not the set is complete only when all of them were.
std::vector<std::string> takeSet(const PieceName& piece, NameList& names,
                                 const std::unordered_map<std::string, std::size_t>& positions) {
  std::vector<std::string> set;
  set.reserve(static_cast<std::size_t>(piece.count));
  for (int index = 1; index <= piece.count; ++index) {
    std::string wanted = buildPieceName(piece.stem, piece.countText, index, piece.tail);
    const auto found = positions.find(wanted);
    if (found == positions.end() || names[found->second].empty()) continue;
    names[found->second].clear();
    set.push_back(std::move(wanted));
  }
  return set;
}

void assembleSet(const std::string& source, const std::vector<std::string>& set, const std::string& destination,
                 const std::string& outputName, bool deleteSources, CopyBuffer& buffer, FailureRecord& failures) {
  writeWholeFile(destination, outputName, deleteSources && !set.empty(), [&](fs::TempOutput& output) {
    for (const std::string& pieceName : set) {
      fs::InputFile input(source + pieceName);
      copyBytes(input, output, input.size(), buffer);
    }
  });
  if (!deleteSources) return;
  for (const std::string& pieceName : set) {
    try {
      fs::removeInput(source + pieceName);
    } catch (const FileFailure& failure) {
      failures.note(failure);
    }
  }
}

}  // namespace

void assemble(const std::string& source, const std::string& destination, bool deleteSources) {
  NameList names = scanDirectory(source, 0);
  std::unordered_map<std::string, std::size_t> positions;
  positions.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) positions.emplace(names[i], i);

  CopyBuffer buffer;
  FailureRecord failures;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    const auto piece = recognisePieceName(names[i]);
    if (!piece) {
      names[i].clear();
      continue;
    }
    const std::vector<std::string> set = takeSet(*piece, names, positions);
    if (set.size() != static_cast<std::size_t>(piece->count)) continue;
    try {
      assembleSet(source, set, destination, piece->stem + piece->tail, deleteSources, buffer, failures);
    } catch (const FileFailure& failure) {
      failures.note(failure);
    }
  }
  failures.raiseIfAny();
}

}  // namespace piecefile
