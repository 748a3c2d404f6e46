/*
 * Pairs the sets of pieces in a directory with the PAR2 data that describes them. findRecovery
 * reads the PAR2 files, has piecesOf turn each usable recovery set into a Key, and keeps the best
 * fitting one per key. Keys that match no known set are added to sets; then each set is either
 * checked against its chosen recovery set or, failing that, reported with the unusable PAR2 files
 * named for it. The results hold pointers into the recovery files kept beside them, so the two
 * must stay together.
 */
#include "recovery_sets.h"

#include <algorithm>
#include <map>

#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "recovery/slicing.h"

namespace piecetool {

std::vector<int> SetRecovery::missingPieces() const {
  std::vector<int> indices;
  // readPieceField is used without a test because findRecovery checks only sets that piecesOf
  // accepted, whose names all parse.
  for (std::size_t at = 0; at < check.files.size(); ++at)
    if (!check.files[at].present) indices.push_back(piecefile::readPieceField(check.files[at].name)->index);
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::vector<int> SetRecovery::damagedPieces() const {
  std::vector<int> indices;
  for (std::size_t at = 0; at < check.files.size(); ++at)
    if (check.files[at].present && !check.files[at].whole)
      indices.push_back(piecefile::readPieceField(check.files[at].name)->index);
  std::sort(indices.begin(), indices.end());
  return indices;
}

std::size_t SetRecovery::wholePieces() const {
  if (set == nullptr) return 0;
  // Starting at 1 keeps the division below from being by zero when the files have no slices.
  std::uint64_t largest = 1;
  for (std::size_t at = 0; at < set->order.size(); ++at)
    largest = std::max(largest, recovery::slicesIn(set->file(at)->length, set->sliceSize));
  // Counts in pieces of the largest size, so the answer holds whichever are lost: 255 slices at
  // 250 per piece rebuild 1.
  return static_cast<std::size_t>(set->slices.size() / largest);
}

const SetRecovery* DirectoryRecovery::of(const PieceSet& set) const {
  // The pointer returned leads into sets, so it holds only while that vector is left as it is.
  for (const SetRecovery& found : sets)
    if (found.output == set.outputName() && found.countText == set.countText) return &found;
  return nullptr;
}

bool anyRecoveryFiles(const std::vector<FileEntry>& entries) {
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory && recovery::isPar2Name(entry.name)) return true;
  return false;
}

namespace {

// The count is kept as text, so 04 and 004 make different keys.
struct Key {
  std::wstring stem, countText, tail;
  bool operator<(const Key& other) const {
    return std::tie(stem, countText, tail) < std::tie(other.stem, other.countText, other.tail);
  }
};

// The set of pieces a recovery set's files make: all named stem + count + index + tail,
// every index from 1 to count once.
std::optional<Key> piecesOf(const recovery::RecoverySet& set) {
  std::optional<Key> key;
  std::vector<bool> seen;
  for (std::size_t at = 0; at < set.order.size(); ++at) {
    const std::wstring name = recovery::wideName(set.file(at)->name);
    const auto field = piecefile::readPieceField(name);
    // An index outside 1 to count is refused here, before it is used as a position in seen.
    if (!field || field->index < 1 || field->index > field->count) return std::nullopt;
    const Key here{std::wstring(field->stem), std::wstring(field->countText), std::wstring(field->tail)};
    if (!key) {
      key = here;
      seen.assign(static_cast<std::size_t>(field->count) + 1, false);
    }
    if (here.stem != key->stem || here.countText != key->countText || here.tail != key->tail ||
        seen[static_cast<std::size_t>(field->index)])
      return std::nullopt;
    seen[static_cast<std::size_t>(field->index)] = true;
  }
  // seen has an unused place for index 0: with a count of 3 and pieces 1 and 3 there are 2 marks,
  // not 3, and the set is refused. Testing key first avoids stepping into an empty vector.
  if (!key || std::count(seen.begin() + 1, seen.end(), true) != static_cast<long>(seen.size() - 1)) return std::nullopt;
  return key;
}

// How well a recovery set fits the pieces there: those of its lengths.
std::size_t fit(const recovery::RecoverySet& set, const std::map<std::wstring, std::uint64_t>& sizes) {
  std::size_t matching = 0;
  for (std::size_t at = 0; at < set.order.size(); ++at) {
    const auto found = sizes.find(recovery::wideName(set.file(at)->name));
    if (found != sizes.end() && found->second == set.file(at)->length) ++matching;
  }
  return matching;
}

}  // namespace

DirectoryRecovery findRecovery(const std::wstring& directory, const std::vector<FileEntry>& entries, Sets& sets,
                               ByteCounter counter) {
  DirectoryRecovery found;
  std::vector<std::wstring> names;
  std::map<std::wstring, std::uint64_t> sizes;
  for (const FileEntry& entry : entries) {
    if (entry.isDirectory) continue;
    sizes[entry.name] = entry.size;
    if (recovery::isPar2Name(entry.name)) names.push_back(entry.name);
  }
  if (names.empty()) return found;
  found.files = recovery::readRecoveryFiles(directory, names, counter);

  std::map<Key, const recovery::RecoverySet*> best;
  for (const recovery::RecoverySet& set : found.files.sets) {
    if (!set.usable()) continue;
    const auto key = piecesOf(set);
    if (!key) continue;
    const recovery::RecoverySet*& chosen = best[*key];
    // More pieces of the right length win, then more recovery slices; on a full tie the set found
    // first stays.
    if (chosen == nullptr || fit(set, sizes) > fit(*chosen, sizes) ||
        (fit(set, sizes) == fit(*chosen, sizes) && set.slices.size() > chosen->slices.size()))
      chosen = &set;
  }
  for (const auto& [key, set] : best) {
    const bool known = std::any_of(sets.sets.begin(), sets.sets.end(), [&](const PieceSet& pieces) {
      return pieces.stem == key.stem && pieces.countText == key.countText && pieces.tail == key.tail;
    });
    if (known) continue;
    PieceSet gone;
    gone.stem = key.stem;
    gone.countText = key.countText;
    gone.tail = key.tail;
    // piecesOf has made sure of one file for each index, so the number of files is the count.
    gone.count = static_cast<int>(set->order.size());
    // Added before the loop below, so that a set whose pieces are gone is checked and reported
    // like the others.
    sets.sets.push_back(gone);
  }
  for (const PieceSet& pieces : sets.sets) {
    const Key key{pieces.stem, pieces.countText, pieces.tail};
    const auto chosen = best.find(key);
    SetRecovery recovery;
    recovery.output = pieces.outputName();
    recovery.countText = pieces.countText;
    if (chosen != best.end()) {
      recovery.set = chosen->second;
      for (std::size_t file : chosen->second->foundIn) recovery.files.push_back(found.files.names[file]);
      recovery.check = recovery::checkSet(directory, *chosen->second, counter);
    } else {
      // PAR2 files named for the set that hold nothing usable for it.
      for (const std::wstring& name : names)
        if (name.compare(0, recovery.output.size(), recovery.output) == 0) recovery.files.push_back(name);
      // A set without PAR2 files gets no entry, and of() then returns null for it.
      if (recovery.files.empty()) continue;
      recovery.problem = L"its recovery files hold no usable recovery set for these pieces";
    }
    found.sets.push_back(std::move(recovery));
  }
  return found;
}

}  // namespace piecetool
