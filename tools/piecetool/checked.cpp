/*
 * Plans cuts and joins from a directory listing before the call that makes them, then rereads the
 * results and decides what may be deleted. The plans are plain records, so the finishing functions
 * judge against what was listed beforehand. Deletion rests on one comparison: the SHA-256 of the
 * whole file against that of its pieces read in order. Inputs to be deleted stay held from hashing
 * to removal, so the bytes removed are the bytes hashed. Failed checks come back as texts and the
 * loop goes on, while a checksum file that cannot be written throws and ends it.
 */
#include "checked.h"


#include "pieces/divide.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "sha256.h"
#include "together.h"

namespace piecetool {


// An entry of exactly pieceSize bytes is left out: with pieceSize 100, a file of 100 bytes is
// skipped and one of 101 goes on to the count. A negative pieceSize becomes a huge unsigned value
// that no file exceeds, so nothing is planned.
std::vector<PlannedCut> plannedCuts(const std::vector<FileEntry>& source, std::int32_t pieceSize) {
  std::vector<PlannedCut> cuts;
  const auto piece = static_cast<std::uint64_t>(pieceSize);
  for (const FileEntry& entry : source) {
    if (entry.isDirectory || entry.size <= piece || entry.size >= piecefile::kSizeLimit) continue;
    const std::uint64_t count = piecefile::pieceCount(entry.size, piece);
    // The limit is tested on the 64-bit count, before it is narrowed to int.
    if (count <= piecefile::kMaxPieces) cuts.push_back({entry.name, entry.size, static_cast<int>(count)});
  }
  return cuts;
}

std::vector<std::wstring> finishCuts(const std::wstring& source, const std::wstring& destination,
                                     const std::vector<PlannedCut>& cuts, bool deleteSources, ByteCounter counter) {
  std::vector<std::wstring> problems;
  for (const PlannedCut& cut : cuts) {
    const piecefile::NameParts parts = piecefile::splitName(cut.name);
    const std::wstring countText = threeDigits(cut.count);
    Sha256 whole;
    ChecksumFile file;
    bool allThere = true;
    std::optional<piecefile::fs::HeldInput> input;
    std::optional<std::string> hash;
    // The two functions fill separate variables, which are looked at once together has returned.
    // Both report to the same counter.
    together(
        [&] {
          input = hold(source, cut.name, deleteSources);
          if (input) hash = hashHeld(*input, counter);
        },
        [&] {
          for (int index = 1; index <= cut.count && allThere; ++index) {
            const std::wstring name = pieceName(parts.stem, countText, index, parts.tail);
            // The piece goes into its own hash, for its line, and into whole. The loop must run in
            // index order, because whole has to equal the hash of the uncut file.
            const auto pieceHash = hashFile(destination, name, counter, &whole);
            if (pieceHash) file.lines.push_back({*pieceHash, name});
            else allThere = false;  // not cut by this call: the call has said why
          }
        });
    // whole has then taken in just the pieces before the gap, so it is not compared with anything.
    if (!allThere) continue;
    const std::string pieces = whole.finish();

    // Covers both a source that could not be opened and one that failed while being read; it must
    // come before hash is dereferenced.
    if (!hash) {
      problems.push_back(cut.name + L": cannot be read to check its pieces; kept");
      continue;
    }
    if (*hash != pieces) {
      problems.push_back(cut.name + L": its pieces do not hold its bytes; kept, and no checksum file written");
      continue;
    }
    file.lines.push_back({*hash, cut.name});
    // Written before the source is deleted: if this throws, the source is still there.
    writeChecksumFile(destination, checksumFileName(cut.name), file);
    // input has a value here, since hash is set only from a held input.
    if (deleteSources && !input->remove()) problems.push_back(cut.name + L": checked, but could not be deleted");
  }
  return problems;
}

// Reads the pieces of the complete sets now, before the join, and keeps the outcome with the set
// for finishJoins.
std::vector<PlannedJoin> plannedJoins(const std::wstring& source, const std::vector<FileEntry>& entries,
                                      ByteCounter counter) {
  std::vector<PlannedJoin> joins;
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

namespace {

// The pieces of set, held for deletion and read in order, each matching its line where
// there is a file of lines; pieces gets the hash of them all. Nothing, and a problem, when
// one cannot be held or read or differs from its line.
std::optional<std::vector<piecefile::fs::HeldInput>> holdSet(const std::wstring& source, const PlannedJoin& join,
                                                             ByteCounter counter, std::string& pieces,
                                                             std::vector<std::wstring>& problems) {
  // The pieces stay open together until the caller is done with them. An early return destroys
  // this vector and so lets go of those already held.
  std::vector<piecefile::fs::HeldInput> held;
  Sha256 all;
  for (int index = 1; index <= join.set.count; ++index) {
    const std::wstring name = join.set.pieceName(index);
    auto piece = hold(source, name, true);
    const auto hash = piece ? hashHeld(*piece, counter, &all) : std::nullopt;
    const std::string* line = join.checks.file ? join.checks.file->find(name) : nullptr;
    // A piece without a line is accepted here; deleteSet still compares the hash of the whole
    // sequence.
    if (!hash || (line != nullptr && *line != *hash)) {
      problems.push_back(join.set.outputName() + L": " + threeDigits(index) +
                         L" changed since it was joined; the pieces are kept");
      return std::nullopt;
    }
    held.push_back(std::move(*piece));
  }
  pieces = all.finish();
  return held;
}

// The held pieces are deleted only when together they make the file whose hash is whole.
bool deleteSet(const PlannedJoin& join, std::optional<std::vector<piecefile::fs::HeldInput>> held,
               const std::string& pieces, const std::string& whole, const std::vector<std::wstring>& pieceProblems,
               std::vector<std::wstring>& problems) {
  if (!held) {
    problems.insert(problems.end(), pieceProblems.begin(), pieceProblems.end());
    return false;
  }
  // Equal hashes show that the joined file holds the pieces' bytes in order, even for a set
  // without a checksum file.
  if (pieces != whole) {
    problems.push_back(join.set.outputName() + L": the pieces do not make the joined file; they are kept");
    return false;
  }
  bool deleted = true;
  // remove stands before deleted in the condition, so after one failure the remaining pieces are
  // still tried.
  for (piecefile::fs::HeldInput& piece : *held) deleted = static_cast<bool>(piece.remove()) && deleted;
  if (!deleted) problems.push_back(join.set.outputName() + L": a piece could not be deleted");
  return deleted;
}

}  // namespace

std::vector<std::wstring> finishJoins(const std::wstring& source, const std::wstring& destination,
                                      const std::vector<PlannedJoin>& joins, bool deletePieces,
                                      bool sameDirectory, ByteCounter counter) {
  std::vector<std::wstring> problems;
  for (const PlannedJoin& join : joins) {
    // With no lines to compare and nothing to delete, rereading the joined file would decide
    // nothing.
    if (!join.checks.file && !deletePieces) continue;
    const std::wstring output = join.set.outputName();
    std::optional<std::string> whole;
    // The pieces are held, and read again, while the joined file is read.
    std::optional<std::vector<piecefile::fs::HeldInput>> held;
    std::string pieces;
    std::vector<std::wstring> pieceProblems;
    together([&] { whole = hashFile(destination, output, counter); },
             [&] {
               if (deletePieces) held = holdSet(source, join, counter, pieces, pieceProblems);
             });
    // The problems found with the pieces are dropped here too, and the held pieces are let go of
    // undeleted.
    if (!whole) continue;  // not joined: the call has said why
    if (join.checks.file) {
      const std::string* line = join.checks.file->find(output);
      // A checksum file with no line for the joined file counts as a mismatch. Leaving here,
      // before deleteSet, is what keeps the pieces.
      if (line == nullptr || *line != *whole) {
        problems.push_back(output + L": the joined file does not match " + checksumFileName(output) +
                           L"; its pieces are kept");
        continue;
      }
    }
    const bool deleted = deletePieces && deleteSet(join, std::move(held), pieces, *whole, pieceProblems, problems);
    // In the same directory the checksum file already stands beside the joined file.
    if (!join.checks.file || sameDirectory) continue;
    const std::wstring name = checksumFileName(output);
    writeChecksumFile(destination, name, *join.checks.file);
    // The old checksum file goes only when its pieces are gone, and after the copy is written;
    // while pieces remain, its lines still serve them.
    if (deleted) {
      auto old = hold(source, name, true);
      if (!old || !old->remove()) problems.push_back(name + L": copied beside " + output + L", but could not be deleted");
    }
  }
  return problems;
}

}  // namespace piecetool
