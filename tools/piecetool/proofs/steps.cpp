/*
 * Holds back the deletion of inputs until all the proofs agree. After a cut, makeAfterCut carries
 * a shrinking set of names from proof to proof and hands it to the last one as what it may delete.
 * After joins, finishJoins sorts the sets, and finishJoin takes each through vouching, hashing,
 * comparing, placing and deleting, in that order; a step that fails keeps the pieces. Problems are
 * gathered as text, so one set's failure does not end the others.
 */
#include "proofs/steps.h"

#include <exception>
#include <optional>

#include "common/error_words.h"
#include "platform/sha256.h"
#include "platform/together.h"

namespace piecetool {

// provenByAll starts as every cut and after each proof keeps only the names that proof also made.
// With cuts A, B, C and a first proof that makes A and C, the second is given A, C, B; if it is
// the last, it may delete the sources of A and C only.
void makeAfterCut(const std::vector<Proof*>& proofs, const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                  bool deleteSources, Findings& findings) {
  std::set<std::wstring> provenByAll;
  for (const PlannedCut& cut : cuts) provenByAll.insert(cut.name);
  for (std::size_t k = 0; k < proofs.size(); ++k) {
    std::vector<PlannedCut> ordered;
    for (const PlannedCut& cut : cuts)
      if (provenByAll.count(cut.name) != 0) ordered.push_back(cut);
    for (const PlannedCut& cut : cuts)
      if (provenByAll.count(cut.name) == 0) ordered.push_back(cut);
    const bool last = k + 1 == proofs.size();
    // Only the last proof gets names to delete; the earlier ones get an empty set, since a later
    // proof could still fail for the same source.
    const std::set<std::wstring> made =
        proofs[k]->makeAfterCut(call, ordered, last && deleteSources ? provenByAll : std::set<std::wstring>(), findings);
    std::set<std::wstring> still;
    for (const std::wstring& name : provenByAll)
      if (made.count(name) != 0) still.insert(name);
    provenByAll = std::move(still);
  }
}

namespace {

// The pieces of set, held for deletion and read in order, each matching what every proof
// says of it; pieces gets the hash of them all. Nothing, and a problem, when one cannot be
// held or read or differs.
std::optional<std::vector<piecefile::fs::HeldInput>> holdSet(const std::vector<Proof*>& proofs,
                                                             const std::wstring& source, const PieceSet& set,
                                                             ByteCounter counter, std::string& pieces,
                                                             std::vector<std::wstring>& problems) {
  std::vector<piecefile::fs::HeldInput> held;
  Sha256 all;
  // The order from 1 to count matters: all hashes the pieces as one stream, which equals the hash
  // of the joined file only in joining order.
  for (int index = 1; index <= set.count; ++index) {
    const std::wstring name = set.pieceName(index);
    auto piece = hold(source, name, true);
    const auto hash = piece ? hashHeld(*piece, counter, &all) : std::nullopt;
    bool matches = hash.has_value();
    // The && keeps *hash from being read when the piece could not be held or hashed.
    for (const Proof* proof : proofs) matches = matches && proof->pieceMatches(set, name, *hash);
    if (!matches) {
      problems.push_back(set.outputName() + L": " + threeDigits(index) + L" changed since it was joined; the pieces are kept");
      return std::nullopt;
    }
    held.push_back(std::move(*piece));
  }
  pieces = all.finish();
  return held;
}

// Whether the held pieces together make the file whose hash is whole, so that they may go.
bool piecesMakeWhole(const PieceSet& set, const std::optional<std::vector<piecefile::fs::HeldInput>>& held,
                     const std::string& pieces, const std::string& whole,
                     const std::vector<std::wstring>& pieceProblems, std::vector<std::wstring>& problems) {
  if (!held) {
    // holdSet ran beside the hashing of the joined file, so its problems were kept apart and are
    // added only here, once both are done.
    problems.insert(problems.end(), pieceProblems.begin(), pieceProblems.end());
    return false;
  }
  if (pieces != whole) {
    problems.push_back(set.outputName() + L": the pieces do not make the joined file; they are kept");
    return false;
  }
  return true;
}

// A piece that cannot be deleted does not stop the rest, but the false it leads to makes
// finishJoin keep the proofs' own files. held[0] is piece 1, hence the + 1 in the name.
bool removePieces(const PieceSet& set, std::vector<piecefile::fs::HeldInput>& held, std::vector<std::wstring>& problems) {
  bool deleted = true;
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (held[k].remove()) continue;
    deleted = false;
    problems.push_back(set.pieceName(static_cast<int>(k) + 1) + L": joined, but could not be deleted" +
                       whyNotDeleted(held[k]));
  }
  return deleted;
}

void finishJoin(const std::vector<Proof*>& proofs, const CallDirectories& call, const PieceSet& set, bool deleteSet,
                ByteCounter counter, std::vector<std::wstring>& problems) {
  for (const Proof* proof : proofs)
    if (!proof->vouchesFor(set, problems)) return;
  bool anyChecks = false;
  for (const Proof* proof : proofs) anyChecks = anyChecks || proof->checksJoinedFile(set);
  if (!anyChecks && !deleteSet) return;
  std::optional<std::string> whole;
  // The pieces are held, and read again, while the joined file is read.
  std::optional<std::vector<piecefile::fs::HeldInput>> held;
  std::string pieces;
  std::vector<std::wstring> pieceProblems;
  together([&] { whole = hashFile(call.destination, set.outputName(), counter); },
           [&] {
             if (deleteSet) held = holdSet(proofs, call.source, set, counter, pieces, pieceProblems);
           });
  if (!whole) return;  // not joined: the call has said why
  for (const Proof* proof : proofs)
    if (!proof->joinedMatches(set, *whole, problems)) return;
  // Settled before the proofs' files are placed but acted on only after: pieces that do not match
  // still let the files be placed, while a failed placement keeps the pieces.
  const bool mayDelete = deleteSet && piecesMakeWhole(set, held, pieces, *whole, pieceProblems, problems);
  for (Proof* proof : proofs)
    if (!proof->placeBesideJoined(call, set, deleteSet, problems)) return;
  if (!mayDelete || !removePieces(set, *held, problems)) return;
  for (Proof* proof : proofs) proof->removeWithPieces(call, set, problems);
}

}  // namespace

void finishJoins(const std::vector<Proof*>& proofs, const CallDirectories& call, const std::vector<PieceSet>& joins,
                 bool deletePieces, ByteCounter counter, Findings& findings) {
  // Stays empty without deletePieces, so every set then falls in deletable, and deleting is false
  // for all of them.
  std::set<std::wstring> disproven;
  if (deletePieces)
    for (Proof* proof : proofs) proof->checkJoinedFiles(call, joins, disproven, findings.problems);
  std::vector<PieceSet> deletable, kept;
  for (const PieceSet& set : joins) (disproven.count(set.outputName()) == 0 ? deletable : kept).push_back(set);
  for (const std::vector<PieceSet>* sets : {&deletable, &kept}) {
    const bool deleting = deletePieces && sets == &deletable;
    for (const PieceSet& set : *sets) {
      try {
        finishJoin(proofs, call, set, deleting, counter, findings.problems);
      } catch (const std::exception& failure) {
        findings.problems.push_back(set.outputName() + L": not finished: " + piecefile_tools::exceptionWords(failure));
      }
    }
  }
  for (Proof* proof : proofs) proof->afterJoins(call, deletePieces, findings);
}

}  // namespace piecetool
