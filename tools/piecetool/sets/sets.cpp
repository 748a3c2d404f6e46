/*
 * Groups a flat directory listing into sets of pieces and answers questions about each set.
 * findSets parses every file name, files the piece under its output name and count text, and puts
 * names that no set can use among the strays. Once all sets stand in their final vector,
 * markSameOutputs links the complete ones that would write the same file. The PieceSet queries
 * then work from the sizes map, where an index that is absent and one of size 0 both mean a
 * missing piece.
 */
#include "sets/sets.h"

#include <algorithm>
#include <utility>

#include <windows.h>

#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecetool {

std::wstring threeDigits(int value) {
  const piecefile::ThreeDigits digits(value);
  return std::wstring(digits.view());
}

std::wstring pieceName(std::wstring_view stem, std::wstring_view countText, int index, std::wstring_view tail) {
  auto name = piecefile::buildPieceName(stem, countText, index, tail);
  // An empty result is treated as running out of memory, so callers get either a name or an
  // exception.
  if (!name) throw std::bad_alloc();
  return std::wstring(name->view());
}

std::wstring PieceSet::pieceName(int index) const { return piecetool::pieceName(stem, countText, index, tail); }

std::vector<int> PieceSet::missing() const {
  std::vector<int> missing;
  // With a count of 0 the loop never runs, so such a set has nothing missing and can be complete
  // without pieces.
  for (int index = 1; index <= count; ++index) {
    const auto piece = sizes.find(index);
    if (piece == sizes.end() || piece->second == 0) missing.push_back(index);
  }
  return missing;
}

std::vector<int> PieceSet::tooLarge() const {
  std::vector<int> large;
  for (const auto& [index, size] : sizes)
    if (size >= piecefile::kSizeLimit) large.push_back(index);
  return large;
}

std::vector<std::wstring> PieceSet::sizeProblems() const {
  // The piece size is the size most of the pieces before the last one have.
  std::map<std::uint64_t, int> votes;
  // The last piece gets no vote because it may rightly be shorter, and empty pieces already count
  // as missing.
  for (const auto& [index, size] : sizes)
    if (index < count && size > 0) ++votes[size];
  if (votes.empty()) return {};
  // Of sizes 4096, 4096 and 1000, the first wins with two votes and the third piece is reported.
  // On a tie the smaller size wins, as the map is in ascending order and max_element returns the
  // first maximum.
  const std::uint64_t expected =
      std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  std::vector<std::wstring> problems;
  for (const auto& [index, size] : sizes) {
    if (size == 0) continue;
    if (index < count && size != expected)
      problems.push_back(threeDigits(index) + L" is " + std::to_wstring(size) + L" bytes, expected " +
                         std::to_wstring(expected));
    if (index == count && size > expected)
      problems.push_back(threeDigits(index) + L" is " + std::to_wstring(size) + L" bytes, more than " +
                         std::to_wstring(expected));
  }
  return problems;
}

std::uint64_t PieceSet::bytes() const {
  std::uint64_t total = 0;
  for (const auto& [index, size] : sizes) total += size;
  return total;
}

// A directory without any pieces passes too.
bool Sets::allGood() const {
  if (!strays.empty()) return false;
  for (const PieceSet& set : sets)
    if (!set.complete() || !set.sizeProblems().empty() || !set.sameOutputAs.empty()) return false;
  return true;
}

namespace {

std::wstring upperCase(const std::wstring& text) {
  std::wstring upper = text;
  if (!upper.empty()) CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  return upper;
}

// Complete sets that join into one output name name each other.
void markSameOutputs(std::vector<PieceSet>& sets) {
  std::map<std::wstring, std::vector<PieceSet*>> byOutput;
  // The map holds pointers into the vector, so sets must not grow or be reordered until this
  // function returns.
  for (PieceSet& set : sets)
    if (set.complete()) byOutput[upperCase(set.outputName())].push_back(&set);
  for (auto& [output, group] : byOutput)
    for (PieceSet* set : group)
      for (const PieceSet* other : group)
        if (other != set) set->sameOutputAs.push_back(other->pattern());
}

}  // namespace

Sets findSets(const std::vector<FileEntry>& entries) {
  std::map<std::pair<std::wstring, std::wstring>, PieceSet> byKey;  // output name, count text
  Sets found;
  for (std::size_t at = 0; at < entries.size(); ++at) {
    const FileEntry& entry = entries[at];
    if (entry.isDirectory) continue;
    const auto field = piecefile::readPieceField(entry.name);
    if (!field) continue;
    const std::wstring count(field->countText), index = threeDigits(field->index);
    // Tested before byKey is touched, so that a stray does not create a set.
    if (field->index > field->count) {
      found.strays.push_back({entry.name, L"index " + index + L" above count " + count + L": a piece of no set"});
      continue;
    }
    // movie.003002avi goes under {"movie.avi", "003"}. Having the count in the key keeps cuts of
    // one file into different numbers of pieces apart.
    PieceSet& set = byKey[{std::wstring(field->stem) + std::wstring(field->tail), count}];
    // ASSEMBLEFILE takes up a set at the first of its pieces it lists (000 included).
    if (entry.size > 0 && entry.size < piecefile::kSizeLimit) set.firstListed = std::min(set.firstListed, at);
    set.stem = field->stem;
    set.countText = count;
    set.count = field->count;
    set.tail = field->tail;
    // The set already exists here, so a lone 000 file with a count above 0 leaves a set with every
    // piece missing.
    if (field->index == 0) {
      // A count of 0 has no pieces at all: its name alone makes an empty file.
      if (field->count > 0)
        found.strays.push_back({entry.name, L"index 000: ASSEMBLEFILE looks for the set's pieces, but never joins this one"});
      continue;
    }
    set.sizes[field->index] = entry.size;
  }
  for (auto& [key, set] : byKey) found.sets.push_back(std::move(set));
  markSameOutputs(found.sets);
  std::sort(found.strays.begin(), found.strays.end(),
            [](const Stray& a, const Stray& b) { return a.name < b.name; });
  return found;
}

}  // namespace piecetool
