#include "report.h"

#include <map>
#include <new>

#include "output.h"
#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "sets.h"

namespace piecetool {

namespace {

std::map<std::wstring, std::uint64_t> filesOf(const std::vector<FileEntry>& entries) {
  std::map<std::wstring, std::uint64_t> files;
  for (const FileEntry& entry : entries)
    if (!entry.isDirectory) files[entry.name] = entry.size;
  return files;
}

// The changes between two snapshots of the same directories, as "created N file(s)" and
// "removed N file(s)", each path on a line of its own.
void reportChanges(const Snapshot& before, const Snapshot& after) {
  std::vector<std::wstring> created, removed;
  for (std::size_t d = 0; d < before.places.size(); ++d) {
    const std::wstring shown = fromAnsi(before.places[d].shown);
    const auto was = filesOf(before.places[d].entries), is = filesOf(after.places[d].entries);
    for (const auto& [name, size] : is)
      if (!was.count(name)) created.push_back(shown + name);
    for (const auto& [name, size] : was)
      if (!is.count(name)) removed.push_back(shown + name);
  }
  write(Stream::Out, L"created " + std::to_wstring(created.size()) + L" file(s)\n");
  for (const auto& path : created) write(Stream::Out, L"  + " + path + L"\n");
  write(Stream::Out, L"removed " + std::to_wstring(removed.size()) + L" file(s)\n");
  for (const auto& path : removed) write(Stream::Out, L"  - " + path + L"\n");
}

}  // namespace

Snapshot Snapshot::take(const std::vector<std::pair<std::string, std::wstring>>& directories) {
  Snapshot snapshot;
  for (const auto& [shown, directory] : directories) {
    std::string spelt = shown;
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

void reportDivide(const Snapshot& before, std::int32_t pieceSize) {
  const Snapshot after = before.again();
  reportChanges(before, after);

  const auto destination = filesOf(after.places.back().entries);
  const auto piece = static_cast<std::uint64_t>(pieceSize);
  int cut = 0, pieces = 0;
  std::vector<std::wstring> fits, tooMany;
  for (const auto& [name, size] : filesOf(before.places.front().entries)) {
    if (size <= piece) {
      fits.push_back(name + L" (" + std::to_wstring(size) + L" bytes)");
      continue;
    }
    const std::uint64_t count = piecefile::pieceCount(size, piece);
    if (count > piecefile::kMaxPieces) {
      tooMany.push_back(name + L" (" + std::to_wstring(count) + L" pieces)");
      continue;
    }
    const piecefile::NameParts parts = piecefile::splitName(name);
    const piecefile::ThreeDigits countText(static_cast<int>(count));
    bool whole = true;
    for (std::uint64_t index = 1; index <= count && whole; ++index) {
      auto pieceName = piecefile::buildPieceName(parts.stem, countText.view(), static_cast<int>(index), parts.tail);
      if (!pieceName) throw std::bad_alloc();
      const auto made = destination.find(std::wstring(pieceName->view()));
      const std::uint64_t expected = index < count ? piece : size - (count - 1) * piece;
      whole = made != destination.end() && made->second == expected;
    }
    if (whole) {
      ++cut;
      pieces += static_cast<int>(count);
    }
  }
  write(Stream::Out, L"cut " + std::to_wstring(cut) + L" file(s) into " + std::to_wstring(pieces) + L" piece(s)\n");
  for (const auto& name : fits) write(Stream::Out, L"  left whole, fits in one piece: " + name + L"\n");
  for (const auto& name : tooMany) write(Stream::Out, L"  left whole, more than 999 pieces: " + name + L"\n");
}

void reportAssemble(const Snapshot& before) {
  const Snapshot after = before.again();
  reportChanges(before, after);

  const auto destination = filesOf(after.places.back().entries);
  int joined = 0, incomplete = 0;
  for (const PieceSet& set : findSets(before.places.front().entries).sets) {
    if (!set.complete()) {
      ++incomplete;
      continue;
    }
    const auto made = destination.find(set.outputName());
    if (made != destination.end() && made->second == set.bytes()) ++joined;
  }
  write(Stream::Out, L"joined " + std::to_wstring(joined) + L" set(s)");
  if (incomplete > 0) write(Stream::Out, L"; " + std::to_wstring(incomplete) + L" incomplete set(s) left alone");
  write(Stream::Out, L"\n");
}

}  // namespace piecetool
