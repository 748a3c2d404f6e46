/*
 * Plans and finishes cuts and joins around checksums. plannedCuts chooses files by size and
 * plannedJoins pairs complete sets with the checks of their pieces; finishCuts and finishJoins
 * take these plans and compare hashes of what was read with hashes of what was written. Inputs and
 * outputs are hashed on two threads, and held inputs are removed last, after any checksum file
 * that has to be written is in place. Trouble is gathered as text, with std::exception caught per
 * item, so the next item still gets its turn.
 */
#include "proofs/checksums/after_call.h"

#include <exception>

#include "common/error_words.h"
#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "platform/sha256.h"
#include "platform/together.h"

namespace piecetool {

std::vector<PlannedCut> plannedCuts(const std::vector<FileEntry>& source, std::int32_t pieceSize) {
  std::vector<PlannedCut> cuts;
  const auto piece = static_cast<std::uint64_t>(pieceSize);
  for (const FileEntry& entry : source) {
    // Both ends are exclusive: with a piece size of 100, a file of 100 bytes is left out and one
    // of 101 goes on to the count. A negative piece size turns into a huge unsigned one, so no
    // file passes.
    if (entry.isDirectory || entry.size <= piece || entry.size >= piecefile::kSizeLimit) continue;
    const std::uint64_t count = piecefile::pieceCount(entry.size, piece);
    if (count <= piecefile::kMaxPieces) cuts.push_back({entry.name, entry.size, static_cast<int>(count)});
  }
  return cuts;
}

namespace {

// Hashes the source once, and the pieces both singly and as one stream through whole. Equal hashes
// of source and stream show that the pieces, in order, hold the source's bytes; the single hashes
// become the lines of the checksum file.
void finishCut(const std::wstring& source, const std::wstring& destination, const PlannedCut& cut, bool deleteSources,
               ByteCounter counter, std::vector<std::wstring>& problems) {
  const piecefile::NameParts parts = piecefile::splitName(cut.name);
  const std::wstring countText = threeDigits(cut.count);
  Sha256 whole;
  std::vector<ChecksumLine> lines;
  bool allThere = true;
  std::optional<piecefile::fs::HeldInput> input;
  std::optional<std::string> hash;
  // Each side writes only its own variables: input and hash on the new thread; whole, lines and
  // allThere on this one. They may be read together only after the call returns. counter goes to
  // both sides, so whatever it updates must bear use from two threads.
  together(
      [&] {
        input = hold(source, cut.name, deleteSources);
        if (input) hash = hashHeld(*input, counter);
      },
      [&] {
        // Ascending order matters, since whole has to see the bytes in the order they have in the
        // source. The first piece that cannot be hashed stops the loop.
        for (int index = 1; index <= cut.count && allThere; ++index) {
          const std::wstring name = pieceName(parts.stem, countText, index, parts.tail);
          const auto pieceHash = hashFile(destination, name, counter, &whole);
          if (pieceHash) lines.push_back({*pieceHash, name});
          else allThere = false;  // not cut by this call: the call has said why
        }
      });
  if (!allThere) return;
  const std::string pieces = whole.finish();

  // Looked at only after allThere, so a cut with a piece missing adds no problem here, even if its
  // source could not be read either.
  if (!hash) {
    problems.push_back(cut.name + L": cannot be read to check its pieces; kept");
    return;
  }
  if (*hash != pieces) {
    problems.push_back(cut.name + L": its pieces do not hold its bytes; kept, and no checksum file written");
    return;
  }
  // The line of the whole file follows those of its pieces: a cut into 3 pieces gives 4 lines.
  lines.push_back({*hash, cut.name});
  const std::wstring name = checksumFileName(cut.name);
  std::wstring why;
  if (!writeChecksumFile(destination, name, formatChecksumLines(lines), why)) {
    problems.push_back(destination + name + L" cannot be written: " + why +
                       (deleteSources ? L"; " + cut.name + L" is kept" : std::wstring()));
    return;
  }
  // input holds a value here, because hash is set only after hold succeeded. Removal goes through
  // the object that was hashed, not through the name, which could by now mean another file.
  if (deleteSources && !input->remove())
    problems.push_back(cut.name + L": checked, but could not be deleted" + whyNotDeleted(*input));
}

}  // namespace

std::vector<std::wstring> finishCuts(const std::wstring& source, const std::wstring& destination,
                                     const std::vector<PlannedCut>& cuts, bool deleteSources, ByteCounter counter) {
  std::vector<std::wstring> problems;
  for (const PlannedCut& cut : cuts) {
    try {
      finishCut(source, destination, cut, deleteSources, counter, problems);
    } catch (const std::exception& failure) {
      problems.push_back(cut.name + L": not finished: " + piecefile_tools::exceptionWords(failure) + L"; it is kept");
    }
  }
  return problems;
}

std::vector<PlannedJoin> plannedJoins(const std::wstring& source, const std::vector<FileEntry>& entries,
                                      ByteCounter counter) {
  std::vector<PlannedJoin> joins;
  // Incomplete sets are dropped here, so the functions that take these joins need not ask again.
  for (const PieceSet& set : findSets(entries).sets)
    if (set.complete()) joins.push_back({set, checkPieces(source, set, counter)});
  return joins;
}

std::vector<std::wstring> damagedPieces(const std::vector<PlannedJoin>& joins) {
  std::vector<std::wstring> damaged;
  for (const PlannedJoin& join : joins)
    for (int index : join.checks.damaged) damaged.push_back(join.set.outputName() + L": " + threeDigits(index) + L" damaged");
  return damaged;
}

std::vector<std::wstring> unreadableChecksums(const std::vector<PlannedJoin>& joins) {
  std::vector<std::wstring> unreadable;
  for (const PlannedJoin& join : joins)
    if (!join.checks.checksums.unreadable.empty())
      unreadable.push_back(join.set.outputName() + L": " + checksumFileName(join.set.outputName()) +
                           L" cannot be read: " + join.checks.checksums.unreadable);
  return unreadable;
}

namespace {

// The pieces of set, held for deletion and read in order, each matching its lines where
// the checksum file has any; pieces gets the hash of them all. Nothing, and a problem,
// when one cannot be held or read or differs from a line.
std::optional<std::vector<piecefile::fs::HeldInput>> holdSet(const std::wstring& source, const PlannedJoin& join,
                                                             ByteCounter counter, std::string& pieces,
                                                             std::vector<std::wstring>& problems) {
  // Pieces gather here in order, so held[0] is piece 1; removePieces counts on that. An early
  // return drops the vector without removing anything.
  std::vector<piecefile::fs::HeldInput> held;
  Sha256 all;
  const std::optional<ChecksumFile>& file = join.checks.file();
  for (int index = 1; index <= join.set.count; ++index) {
    const std::wstring name = join.set.pieceName(index);
    auto piece = hold(source, name, true);
    const auto hash = piece ? hashHeld(*piece, counter, &all) : std::nullopt;
    // A name the checksum file does not list passes here and is covered only by the comparison of
    // all pieces with the joined file. A listed name must match.
    if (!hash || (file && file->lists(name) && !file->matches(name, *hash))) {
      problems.push_back(join.set.outputName() + L": " + threeDigits(index) +
                         L" changed since it was joined; the pieces are kept");
      return std::nullopt;
    }
    held.push_back(std::move(*piece));
  }
  pieces = all.finish();
  return held;
}

// Whether the held pieces together make the file whose hash is whole, so that they may go.
bool piecesMakeWhole(const PlannedJoin& join, const std::optional<std::vector<piecefile::fs::HeldInput>>& held,
                     const std::string& pieces, const std::string& whole,
                     const std::vector<std::wstring>& pieceProblems, std::vector<std::wstring>& problems) {
  if (!held) {
    problems.insert(problems.end(), pieceProblems.begin(), pieceProblems.end());
    return false;
  }
  if (pieces != whole) {
    problems.push_back(join.set.outputName() + L": the pieces do not make the joined file; they are kept");
    return false;
  }
  return true;
}

bool removePieces(const PlannedJoin& join, std::vector<piecefile::fs::HeldInput>& held,
                  std::vector<std::wstring>& problems) {
  bool deleted = true;
  for (std::size_t k = 0; k < held.size(); ++k) {
    // A failure does not stop the loop: the remaining pieces are still tried, and the false result
    // tells finishJoin to leave the source's checksum file alone.
    if (held[k].remove()) continue;
    deleted = false;
    problems.push_back(join.set.pieceName(static_cast<int>(k) + 1) + L": joined, but could not be deleted" +
                       whyNotDeleted(held[k]));
  }
  return deleted;
}

// Checks in the order unreadable checksum file, joined file present, joined file against its line,
// pieces against joined file. Each stop before the end leaves the pieces in place, and the
// checksum file of the source goes last of all.
void finishJoin(const std::wstring& source, const std::wstring& destination, const PlannedJoin& join,
                bool deleteSet, bool sameDirectory, ByteCounter counter, std::vector<std::wstring>& problems) {
  const std::wstring output = join.set.outputName();
  const std::wstring name = checksumFileName(output);
  if (!join.checks.checksums.unreadable.empty()) {  // joined only with --force
    problems.push_back(output + L": not checked, since " + name + L" cannot be read (" +
                       join.checks.checksums.unreadable + L"); its pieces are kept");
    return;
  }
  const std::optional<ChecksumFile>& file = join.checks.file();
  // With no checksum file to compare or copy and no pieces to delete, reading the joined file
  // would serve nothing.
  if (!file && !deleteSet) return;
  std::optional<std::string> whole;
  // The pieces are held, and read again, while the joined file is read.
  std::optional<std::vector<piecefile::fs::HeldInput>> held;
  std::string pieces;
  // Kept apart from problems until the joined file is judged: if that file is missing or fails its
  // own line, the trouble with the pieces is not reported as well.
  std::vector<std::wstring> pieceProblems;
  together([&] { whole = hashFile(destination, output, counter); },
           [&] {
             if (deleteSet) held = holdSet(source, join, counter, pieces, pieceProblems);
           });
  if (!whole) return;  // not joined: the call has said why
  if (file && !file->matches(output, *whole)) {
    problems.push_back(output + L": the joined file does not match " + name + L"; its pieces are kept");
    return;
  }
  // deleteSet is asked first because held is also empty when no pieces were read, which
  // piecesMakeWhole would take for a failure.
  const bool mayDelete = deleteSet && piecesMakeWhole(join, held, pieces, *whole, pieceProblems, problems);
  // No checksum file has to travel here: there is none, or it already lies beside the joined file.
  if (!file || sameDirectory) {
    if (mayDelete) removePieces(join, *held, problems);
    return;
  }
  // The checksum file beside the joined file first: the pieces go only once their
  // checksums are in place with it.
  std::wstring why;
  if (!writeChecksumFile(destination, name, file->text, why)) {
    problems.push_back(destination + name + L" cannot be written: " + why +
                       (deleteSet ? L"; the pieces of " + output + L" are kept" : std::wstring()));
    return;
  }
  // If one piece of five stays behind, the checksum file stays with it in the source, although a
  // copy is already in the destination.
  if (!mayDelete || !removePieces(join, *held, problems)) return;
  // The text read before the join goes along, so a checksum file changed since then is kept.
  if (!removeChecksumFile(source, name, file->text, why))
    problems.push_back(name + L": copied beside " + output + L", but not deleted: " + why);
}

}  // namespace

std::vector<std::wstring> finishJoins(const std::wstring& source, const std::wstring& destination,
                                      const std::vector<PlannedJoin>& joins, bool deletePieces,
                                      bool sameDirectory, ByteCounter counter) {
  std::vector<std::wstring> problems;
  for (const PlannedJoin& join : joins) {
    try {
      finishJoin(source, destination, join, deletePieces, sameDirectory, counter, problems);
    } catch (const std::exception& failure) {
      problems.push_back(join.set.outputName() + L": not finished: " + piecefile_tools::exceptionWords(failure));
    }
  }
  return problems;
}

}  // namespace piecetool
