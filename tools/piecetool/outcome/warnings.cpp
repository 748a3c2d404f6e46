/*
 * Puts the verdicts on a divide or assemble call into words. Both public functions walk their
 * verdicts in the order given and add at most one warning for each. Where an output was not made,
 * the reason is sought in a fixed order and the first one found wins: the destination, then the
 * source, then the failure in the library's result text. Destination and source are looked at
 * again while the warnings are built, so those reasons describe the disk after the call.
 */
#include "outcome/warnings.h"

#include "fs/compare.h"
#include "outcome/obstacles.h"
#include "pieces/piece_name.h"
#include "platform/directories.h"

namespace piecetool {

namespace {

// The failure the library named ("EFCreateError"), or nothing when it succeeded.
std::string failureOf(const std::string& result) {
  // The last arrow counts, so an earlier "-> " in the text does no harm. The 3 skips the arrow and
  // its blank: "x -> EReadError" gives "EReadError". The rest is taken whole, and fromLibrary
  // compares it exactly.
  const std::size_t arrow = result.rfind("-> ");
  return arrow == std::string::npos ? std::string() : result.substr(arrow + 3);
}

std::wstring quoted(const std::wstring& directory) { return L"'" + directory + L"'"; }

// A file this call made in the destination whose name differs from name in letter case
// only: the call never replaces what it wrote, so the second of the two was kept.
bool anotherOfTheCallHasTheName(const std::wstring& name, const Snapshot& before, const Snapshot& after) {
  // The destination is the last place of a snapshot, so both snapshots must hold at least one
  // place.
  const Files was = filesOf(before.places.back().entries), is = filesOf(after.places.back().entries);
  for (const auto& [other, entry] : is)
    if (other != name && piecefile::fs::compareIgnoringCase(other, name) == 0 && madeByCall(was, is, other))
      return true;
  return false;
}

// Why an output could not be written, from the destination as it is now; the library's
// failure where nothing there tells.
// what: "piece movie.003002avi" or "movie.avi".
std::wstring whyNotWritten(const std::wstring& what, const std::wstring& output, const Snapshot& before,
                           const Snapshot& after, const CallFacts& facts) {
  // Comes first because the obstacles below are looked for inside the destination.
  if (stateOf(facts.destination) != DirectoryState::Directory)
    return L"DESTINATION " + quoted(facts.shownDestination) + L" does not exist";
  const std::wstring where = what + L" could not be written in " + facts.shownDestination;
  const std::wstring obstacle = whyNoOutputAt(facts.destination, output);
  if (!obstacle.empty()) return where + L" (" + obstacle + L")";
  if (anotherOfTheCallHasTheName(output, before, after))
    return where + L" (this call wrote a file of that name, letter case aside, and never replaces its own)";
  // Empty sends the caller on to the source files, and then to the library's result.
  return std::wstring();
}

std::wstring fromLibrary(const std::wstring& output, const CallFacts& facts) {
  const std::string failure = failureOf(facts.result);
  if (failure == "EReadError") return L"it gave fewer bytes than its size while it was read";
  if (failure == "EWriteError")
    return output + L" could not be written in full in " + facts.shownDestination + L" (the disk may be full)";
  if (failure == "EOutOfMemory") return L"the library ran out of memory";
  if (failure == "EFOpenError") return L"it could not be opened";
  // Also reached when the result names no failure or one not listed above, so the answer is never
  // empty.
  return output + L" could not be written in " + facts.shownDestination;
}

}  // namespace

std::vector<Warning> divideWarnings(const std::vector<CutVerdict>& verdicts, const Snapshot& before,
                                    const Snapshot& after, const CallFacts& facts) {
  std::vector<Warning> warnings;
  for (const CutVerdict& verdict : verdicts) {
    const std::wstring& name = verdict.name;
    switch (verdict.kind) {
      case CutVerdict::Kind::FitsInOnePiece:
        break;
      case CutVerdict::Kind::TwoGiBOrMore:
        warnings.push_back({name + L": kept whole: it is " + std::to_wstring(verdict.size) +
                                L" bytes, 2 GiB or more, which the library never cuts",
                            true});
        break;
      case CutVerdict::Kind::MoreThan999Pieces:
        warnings.push_back({name + L": kept whole: it would take " + std::to_wstring(verdict.count) + L" pieces of " +
                                std::to_wstring(facts.pieceSize) + L" bytes, and 999 is the most",
                            true});
        break;
      case CutVerdict::Kind::NotCut: {
        const piecefile::NameParts parts = piecefile::splitName(name);
        const piecefile::ThreeDigits countText(static_cast<int>(verdict.count));
        // The first missing piece stands for the whole failure: its name is the one looked for in
        // the destination, so a reason found there is about that piece.
        const std::wstring pieceFile = pieceName(parts.stem, countText.view(), verdict.firstMissing, parts.tail);
        const std::wstring piece = L"piece " + pieceFile;
        std::wstring why = whyNotWritten(piece, pieceFile, before, after, facts);
        if (why.empty()) {
          // Only a source that is still there can be asked why it is unusable; for one that is
          // gone, the library's result has to do.
          const std::wstring unusable = verdict.stillThere ? whyNotUsable(facts.source, name) : std::wstring();
          why = !unusable.empty() ? L"it could not be read: " + unusable : fromLibrary(piece, facts);
        }
        warnings.push_back({name + L": kept whole: " + why, true});
        break;
      }
      case CutVerdict::Kind::Cut:
        // A source that stays is worth a warning only when its deletion was asked for.
        if (facts.libraryDeletes && verdict.stillThere) {
          const std::wstring unusable = whyNotUsable(facts.source, name);
          warnings.push_back({name + L": cut into " + std::to_wstring(verdict.count) +
                                  L" pieces, but kept: it could not be deleted" +
                                  (unusable.empty() ? std::wstring() : L" (" + unusable + L")"),
                              true});
        }
        break;
    }
  }
  return warnings;
}

std::vector<Warning> assembleWarnings(const std::vector<JoinVerdict>& verdicts, const Snapshot& before,
                                      const Snapshot& after, const CallFacts& facts) {
  std::vector<Warning> warnings;
  for (const JoinVerdict& verdict : verdicts) {
    const PieceSet& set = verdict.set;
    const std::wstring output = set.outputName();
    switch (verdict.kind) {
      case JoinVerdict::Kind::Incomplete: {
        std::wstring missing;
        // Each index brings its own leading blank: with 2 and 5 missing from a set of 7, the text
        // ends "5 of 7 pieces, missing 002 005".
        for (int index : set.missing()) missing += L" " + threeDigits(index);
        const int present = set.count - static_cast<int>(set.missing().size());
        warnings.push_back({output + L": left alone: " + std::to_wstring(present) + L" of " +
                                std::to_wstring(set.count) + L" pieces, missing" + missing,
                            false});
        break;
      }
      case JoinVerdict::Kind::PieceOf2GiBOrMore:
        // Only the first piece that is too large is named; a verdict of this kind must come with
        // at least one, or front() has nothing to give.
        warnings.push_back({output + L": left alone: piece " + set.pieceName(set.tooLarge().front()) +
                                L" is 2 GiB or more, which the library never joins",
                            true});
        break;
      case JoinVerdict::Kind::SameOutput:
        // The line starts with the set's pattern, not the output, because both sets share that
        // output name. joinedFirst must point to the other set here.
        warnings.push_back({set.pattern() + L": left alone: the set " + verdict.joinedFirst->pattern() +
                                L" joins into the same file, " + output + L", and was joined first",
                            true});
        break;
      case JoinVerdict::Kind::NotJoined: {
        std::wstring why = whyNotWritten(output, output, before, after, facts);
        // Pieces are numbered from 1. The loop does not run at all when the destination already
        // gave a reason, and it stops at the first piece that cannot be used.
        for (int index = 1; why.empty() && index <= set.count; ++index) {
          const std::wstring unusable = whyNotUsable(facts.source, set.pieceName(index));
          if (!unusable.empty()) why = L"piece " + set.pieceName(index) + L" could not be read: " + unusable;
        }
        if (why.empty()) why = fromLibrary(output, facts);
        warnings.push_back({output + L": not joined: " + why, true});
        break;
      }
      case JoinVerdict::Kind::Joined:
        if (facts.libraryDeletes && !verdict.piecesLeft.empty()) {
          const std::wstring piece = set.pieceName(verdict.piecesLeft.front());
          const std::wstring unusable = whyNotUsable(facts.source, piece);
          warnings.push_back({output + L": joined, but its pieces were kept: " + piece + L" could not be deleted" +
                                  (unusable.empty() ? std::wstring() : L" (" + unusable + L")"),
                              true});
        }
        break;
    }
  }
  return warnings;
}

}  // namespace piecetool
