/*
 * Reports what one divide or assemble call came to by comparing directory listings from before and
 * after it. The caller takes a Snapshot before the call; reportDivide or reportAssemble then lists
 * the same directories again, prints the files created and removed, and judges each source file or
 * set in turn. Both read places.front() as the source and places.back() as the destination, so a
 * snapshot needs at least one place, and a single place serves as both. An output counts only when
 * madeByCall finds it new or changed and its size is the expected one.
 */
#include "report.h"

#include <algorithm>
#include <map>
#include <new>

#include "output.h"
#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "sets.h"

namespace piecetool {

namespace {

using Files = std::map<std::wstring, FileEntry>;

// The map is keyed by exact name, so lookups respect letter case and the report comes out in name
// order, whatever order the directory was listed in.
Files filesOf(const std::vector<FileEntry>& entries) {
  Files files;
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory) files[entry.name] = entry;
  return files;
}

// A file this call wrote: new, or of another size or last-write time than before. A name
// alone would credit the call with pieces an earlier call left.
const FileEntry* madeByCall(const Files& before, const Files& after, const std::wstring& name) {
  const auto now = after.find(name);
  if (now == after.end()) return nullptr;
  const auto was = before.find(name);
  if (was != before.end() && was->second.size == now->second.size && was->second.lastWrite == now->second.lastWrite)
    return nullptr;
  // The pointer leads into after, so a caller must keep that map alive while it uses the result.
  return &now->second;
}

// The changes between two snapshots of the same directories, as "created N file(s)" (a
// file written again over one of the same name says so) and "removed N file(s)", each
// path on a line of its own.
void reportChanges(const Snapshot& before, const Snapshot& after) {
  std::vector<std::wstring> created, removed;
  // Places are paired by index, which works because again() lists the same directories in the same
  // order.
  for (std::size_t d = 0; d < before.places.size(); ++d) {
    const std::wstring shown = fromAnsi(before.places[d].shown);
    const Files was = filesOf(before.places[d].entries), is = filesOf(after.places[d].entries);
    for (const auto& [name, entry] : is)
      if (madeByCall(was, is, name)) created.push_back(shown + name + (was.count(name) ? L" (replaced)" : L""));
    // Removal goes by name alone. A file written over is therefore counted once, as created and
    // "(replaced)", and not as removed too.
    for (const auto& [name, entry] : was)
      if (!is.count(name)) removed.push_back(shown + name);
  }
  write(Stream::Out, L"created " + std::to_wstring(created.size()) + L" file(s)\n");
  for (const auto& path : created) write(Stream::Out, L"  + " + path + L"\n");
  write(Stream::Out, L"removed " + std::to_wstring(removed.size()) + L" file(s)\n");
  for (const auto& path : removed) write(Stream::Out, L"  - " + path + L"\n");
}

std::wstring bytes(std::uint64_t size) { return std::to_wstring(size) + L" bytes"; }

std::wstring describeSet(const PieceSet& set) {
  return set.outputName() + L" (" + std::to_wstring(set.count) + L" piece(s))";
}

}  // namespace

// Must run before the call whose effect is to be judged, since the reports have no other record of
// the earlier state.
Snapshot Snapshot::take(const std::vector<std::pair<std::string, std::wstring>>& directories) {
  Snapshot snapshot;
  for (const auto& [shown, directory] : directories) {
    std::string spelt = shown;
    // File names are appended directly to this text, so "out" becomes "out\", while "out/" stays
    // as it is. An empty path stays empty, because a lone separator would turn a name into a path
    // from the root.
    if (!spelt.empty() && spelt.back() != '\\' && spelt.back() != '/') spelt += '\\';
    snapshot.places.push_back({spelt, directory, listDirectory(directory)});
  }
  return snapshot;
}

Snapshot Snapshot::again() const {
  Snapshot now;
  for (const Place& place : places) now.places.push_back({place.shown, place.directory, listDirectory(place.directory)});
  return now;
}

// Each file of the source lands either in the cut count or in the list of files left whole, with
// the first reason that applies. pieceSize must be positive: as an unsigned number a negative one
// would be huge, and every file below the size limit would seem to fit in one piece.
void reportDivide(const Snapshot& before, std::int32_t pieceSize) {
  const Snapshot after = before.again();
  reportChanges(before, after);

  const Files destinationBefore = filesOf(before.places.back().entries);
  const Files destination = filesOf(after.places.back().entries);
  const auto piece = static_cast<std::uint64_t>(pieceSize);
  int cut = 0, pieces = 0;
  std::vector<std::wstring> whole;  // each as "why: name (detail)"
  // The listing from before the call is used, so a source file that has been removed since is
  // still judged.
  for (const auto& [name, entry] : filesOf(before.places.front().entries)) {
    const std::uint64_t size = entry.size;
    // In the order DIVIDEFILE decides: a file of 2 GiB or more is never listed.
    if (size >= piecefile::kSizeLimit) {
      whole.push_back(L"2 GiB or more: " + name + L" (" + bytes(size) + L")");
      continue;
    }
    // A file of exactly one piece's size stays whole as well.
    if (size <= piece) {
      whole.push_back(L"fits in one piece: " + name + L" (" + bytes(size) + L")");
      continue;
    }
    const std::uint64_t count = piecefile::pieceCount(size, piece);
    if (count > piecefile::kMaxPieces) {
      whole.push_back(L"more than 999 pieces: " + name + L" (" + std::to_wstring(count) + L" pieces)");
      continue;
    }
    const piecefile::NameParts parts = piecefile::splitName(name);
    const piecefile::ThreeDigits countText(static_cast<int>(count));
    bool done = true;
    // The loop ends at the first piece that is absent, untouched or of the wrong size, and that
    // one piece is enough to report the file as not cut.
    for (std::uint64_t index = 1; index <= count && done; ++index) {
      const FileEntry* made =
          madeByCall(destinationBefore, destination, pieceName(parts.stem, countText.view(), static_cast<int>(index), parts.tail));
      // Every piece but the last is full, and the last holds the rest: 10000 bytes in pieces of
      // 4096 make 3 pieces, the last of 10000 - 2 * 4096 = 1808 bytes.
      const std::uint64_t expected = index < count ? piece : size - (count - 1) * piece;
      done = made != nullptr && made->size == expected;
    }
    if (done) {
      ++cut;
      pieces += static_cast<int>(count);
    } else {
      whole.push_back(L"not cut by this call: " + name + L" (" + bytes(size) + L")");
    }
  }
  write(Stream::Out, L"cut " + std::to_wstring(cut) + L" file(s) into " + std::to_wstring(pieces) + L" piece(s)\n");
  for (const auto& line : whole) write(Stream::Out, L"  left whole, " + line + L"\n");
}

// Each set gets one verdict. The tests run from what the set itself lacks, through a collision
// with another set, to whether its output file was really written.
void reportAssemble(const Snapshot& before) {
  const Snapshot after = before.again();
  reportChanges(before, after);

  const Files destinationBefore = filesOf(before.places.back().entries);
  const Files destination = filesOf(after.places.back().entries);
  // Sets are found in the earlier listing, since pieces deleted after joining would no longer show
  // in the later one.
  const std::vector<PieceSet> sets = findSets(before.places.front().entries).sets;
  int joined = 0;
  std::vector<std::wstring> alone;  // each as "why: set"
  for (const PieceSet& set : sets) {
    const std::vector<int> missing = set.missing(), large = set.tooLarge();
    if (!missing.empty()) {
      std::wstring indices;
      for (int index : missing) indices += L" " + threeDigits(index);
      alone.push_back(L"incomplete: " + describeSet(set) + L", missing" + indices);
      continue;
    }
    if (!large.empty()) {
      alone.push_back(L"a piece of 2 GiB or more: " + describeSet(set) + L", piece " + threeDigits(large.front()));
      continue;
    }
    // Of complete sets with one output name, ASSEMBLEFILE takes up only the first listed.
    const PieceSet* first = &set;
    // Looks for the earliest listed of the sets that collide with this one; sameOutputAs holds
    // patterns, so sets are matched by pattern(). For example, a.002nnntxt and a.003nnntxt both
    // join into a.txt: if the first was listed at position 9 and the second at 4, the first is
    // reported as left alone.
    for (const PieceSet& other : sets)
      if (&other != &set && other.complete() && other.firstListed < first->firstListed &&
          std::find(set.sameOutputAs.begin(), set.sameOutputAs.end(),
                    other.pattern()) != set.sameOutputAs.end())
        first = &other;
    if (first != &set) {
      alone.push_back(L"same output as " + describeSet(*first) + L", joined first: " + describeSet(set));
      continue;
    }
    const FileEntry* made = madeByCall(destinationBefore, destination, set.outputName());
    // By this point every piece is present and not empty, so the sum of the piece sizes is the
    // size a full join must have.
    if (made != nullptr && made->size == set.bytes()) ++joined;
    else alone.push_back(L"not joined by this call: " + describeSet(set));
  }
  write(Stream::Out, L"joined " + std::to_wstring(joined) + L" set(s)");
  if (!alone.empty()) write(Stream::Out, L"; " + std::to_wstring(alone.size()) + L" set(s) left alone");
  write(Stream::Out, L"\n");
  for (const auto& line : alone) write(Stream::Out, L"  left alone, " + line + L"\n");
}

}  // namespace piecetool
