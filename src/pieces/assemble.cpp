#include "pieces/assemble.h"

#include <algorithm>
#include <utility>

#include "base/list.h"
#include "fs/held_input.h"
#include "fs/path.h"
#include "pieces/copy.h"
#include "pieces/destination.h"
#include "pieces/failure_record.h"
#include "pieces/inputs.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"

namespace piecefile {

namespace {

// The scanned names, each consumed at most once, found by exact name (letter case
// included) through an index sorted once per call.
class SourceNames {
 public:
  static Result<SourceNames> of(NameList names) noexcept {
    List<std::size_t> byName;
    List<bool> consumed;
    if (!byName.reserve(names.size()) || !consumed.reserve(names.size())) return FailureKind::OutOfMemory;
    for (std::size_t i = 0; i < names.size(); ++i) {
      (void)byName.push(std::size_t{i});
      (void)consumed.push(false);
    }
    std::sort(byName.begin(), byName.end(), [&](std::size_t a, std::size_t b) { return names[a].view() < names[b].view(); });
    return SourceNames(std::move(names), std::move(byName), std::move(consumed));
  }

  std::size_t size() const noexcept { return names_.size(); }
  const NameList& list() const noexcept { return names_; }
  TextView operator[](std::size_t position) const noexcept { return names_[position]; }
  bool consumed(std::size_t position) const noexcept { return consumed_[position]; }
  void consume(std::size_t position) noexcept { consumed_[position] = true; }

  // The position of the entry named exactly name that is not consumed yet, consuming it.
  bool take(TextView name, std::size_t& position) noexcept {
    const std::size_t* at = std::lower_bound(byName_.begin(), byName_.end(), name,
                                             [&](std::size_t p, TextView n) { return names_[p].view() < n; });
    if (at == byName_.end() || names_[*at].view() != name || consumed_[*at]) return false;
    position = *at;
    consumed_[position] = true;
    return true;
  }

 private:
  SourceNames(NameList names, List<std::size_t> byName, List<bool> consumed) noexcept
      : names_(std::move(names)), byName_(std::move(byName)), consumed_(std::move(consumed)) {}

  NameList names_;
  List<std::size_t> byName_;
  List<bool> consumed_;
};

// The positions of the pieces 1..count that the list still holds; each one found is
// consumed, and the set is complete only when all of them were found.
Result<List<std::size_t>> takeSet(const PieceName& piece, SourceNames& names) noexcept {
  List<std::size_t> set;
  if (!set.reserve(static_cast<std::size_t>(piece.count))) return FailureKind::OutOfMemory;
  for (int index = 1; index <= piece.count; ++index) {
    auto wanted = buildPieceName(piece.stem, piece.countText, index, piece.tail);
    if (!wanted) return wanted.status().failure();
    std::size_t position = 0;
    if (names.take(*wanted, position)) (void)set.push(std::size_t{position});
  }
  return set;
}

// A piece to be deleted is held from its first read until it is deleted, so the whole
// set is held open until the whole file is in place; a piece that stays is let go as
// soon as it is copied.
Status assembleSet(Inputs& inputs, const List<std::size_t>& set, Destination& destination, TextView outputName,
                   bool deleteSources, CopyBuffer& buffer) noexcept {
  List<fs::HeldInput> pieces;
  if (deleteSources && !pieces.reserve(set.size())) return FailureKind::OutOfMemory;
  const Status written =
      destination.writeWholeFile(outputName, deleteSources && !set.empty(), [&](fs::TempOutput& output) -> Status {
        for (std::size_t position : set) {
          auto piece = inputs.open(position);
          if (!piece) return piece.status();
          const Status copied = copyBytes(*piece, output, piece->size(), buffer);
          if (!copied) return copied;
          if (deleteSources) (void)pieces.push(std::move(*piece));
        }
        return Status();
      });
  if (!written || !deleteSources) return written;

  FailureRecord failures;
  for (fs::HeldInput& piece : pieces) failures.note(piece.remove());
  return failures.first();
}

}  // namespace

Status assemble(const fs::Directory& source, const fs::Directory& destination, bool deleteSources) noexcept {
  // The destination first: what an earlier call left there is reclaimed before the source,
  // which may be the same directory, is scanned.
  auto target = Destination::list(destination);
  if (!target) return target.status();
  auto scanned = scanDirectory(source, 0);
  if (!scanned) return scanned.status();
  if (scanned->empty()) return Status();
  auto names = SourceNames::of(std::move(*scanned));
  if (!names) return names.status();
  auto buffer = CopyBuffer::make();
  if (!buffer) return buffer.status();
  auto inputs = Inputs::of(source, names->list(), deleteSources);
  if (!inputs) return inputs.status();

  FailureRecord failures;
  for (std::size_t i = 0; i < names->size(); ++i) {
    if (names->consumed(i)) continue;
    const auto piece = recognisePieceName((*names)[i]);
    if (!piece) {
      names->consume(i);
      continue;
    }
    auto set = takeSet(*piece, *names);
    if (!set) return set.status();
    if (set->size() != static_cast<std::size_t>(piece->count)) continue;
    auto outputName = join({piece->stem, piece->tail});
    if (!outputName) return outputName.status();
    const Status joined = assembleSet(*inputs, *set, *target, *outputName, deleteSources, *buffer);
    if (joined.is(FailureKind::OutOfMemory)) return joined;
    failures.note(joined);
  }
  target->finish();
  return failures.first();
}

}  // namespace piecefile
