/*
 * Puts checksum files behind the Proof interface. After a cut, makeAfterCut compares pieces with
 * source and writes the file. For a join, checkBeforeJoin must come first: it fills checks_, by
 * output name, and the later questions about a set are answered from that map without reading the
 * checksum file again. A set that is not in the map counts as one without a checksum file, so it
 * passes. placeBesideJoined and removeWithPieces are the two halves of moving the file, and the
 * second relies on the first having succeeded.
 */
#include "proofs/checksums/checksum_proof.h"

#include <exception>

#include "common/error_words.h"
#include "pieces/piece_name.h"
#include "platform/sha256.h"
#include "platform/together.h"

namespace piecetool {

namespace {

// True once NAME.sha256 is in place beside the pieces.
bool finishCut(const std::wstring& source, const std::wstring& destination, const PlannedCut& cut, bool deleteSources,
               ByteCounter counter, std::vector<std::wstring>& problems) {
  const piecefile::NameParts parts = piecefile::splitName(cut.name);
  const std::wstring countText = threeDigits(cut.count);
  Sha256 whole;
  std::vector<ChecksumLine> lines;
  bool allThere = true;
  std::optional<piecefile::fs::HeldInput> input;
  std::optional<std::string> hash;
  // The source is read on one thread and the pieces on the other, with no variable written by
  // both. What they leave behind is first read after together has joined them.
  together(
      [&] {
        input = hold(source, cut.name, deleteSources);
        if (input) hash = hashHeld(*input, counter);
      },
      [&] {
        for (int index = 1; index <= cut.count && allThere; ++index) {
          const std::wstring name = pieceName(parts.stem, countText, index, parts.tail);
          const auto pieceHash = hashFile(destination, name, counter, &whole);
          if (pieceHash) lines.push_back({*pieceHash, name});
          else allThere = false;  // not cut by this call: the call has said why
        }
      });
  // Returning before any comparison keeps a partial stream of pieces from being reported as a
  // mismatch.
  if (!allThere) return false;
  const std::string pieces = whole.finish();

  if (!hash) {
    problems.push_back(cut.name + L": cannot be read to check its pieces; kept");
    return false;
  }
  if (*hash != pieces) {
    problems.push_back(cut.name + L": its pieces do not hold its bytes; kept, and no checksum file written");
    return false;
  }
  lines.push_back({*hash, cut.name});
  const std::wstring name = checksumFileName(cut.name);
  std::wstring why;
  if (!writeChecksumFile(destination, name, formatChecksumLines(lines), why)) {
    problems.push_back(destination + name + L" cannot be written: " + why +
                       (deleteSources ? L"; " + cut.name + L" is kept" : std::wstring()));
    return false;
  }
  // deleteSources also chose how the source was held above, and the same held object is removed
  // here.
  if (deleteSources && !input->remove())
    problems.push_back(cut.name + L": checked, but could not be deleted" + whyNotDeleted(*input));
  // True even if the deletion failed: the result speaks of the checksum file, and the source left
  // behind is told in problems.
  return true;
}

}  // namespace

std::set<std::wstring> ChecksumProof::makeAfterCut(const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                                                   const std::set<std::wstring>& deleting, Findings& findings) {
  std::set<std::wstring> made;
  for (const PlannedCut& cut : cuts) {
    try {
      // Deletion is decided per cut: with cuts a and b and only b in deleting, both get checksum
      // files but only b's source is removed.
      if (finishCut(call.source, call.destination, cut, deleting.count(cut.name) != 0, counter_, findings.problems))
        made.insert(cut.name);
    } catch (const std::exception& failure) {
      findings.problems.push_back(cut.name + L": not finished: " + piecefile_tools::exceptionWords(failure) +
                                  L"; it is kept");
    }
  }
  return made;
}

void ChecksumProof::checkBeforeJoin(const std::wstring& source, const std::vector<PieceSet>& joins,
                                    Findings& findings) {
  std::vector<std::wstring> damaged, unreadable;
  for (const PieceSet& set : joins) {
    // The entry is stored even for a set without a checksum file. The reference stays good while
    // the map grows, since std::map does not move its elements.
    const SetChecks& checks = checks_[set.outputName()] = checkPieces(source, set, counter_);
    for (int index : checks.damaged) damaged.push_back(set.outputName() + L": " + threeDigits(index) + L" damaged");
    if (!checks.checksums.unreadable.empty())
      unreadable.push_back(set.outputName() + L": " + checksumFileName(set.outputName()) + L" cannot be read: " +
                           checks.checksums.unreadable);
  }
  findings.problems.insert(findings.problems.end(), damaged.begin(), damaged.end());
  // Damaged pieces are reported even with force, but cause no refusal then. Unreadable checksum
  // files are left out here under force, because vouchesFor reports them after the join.
  if (force || (damaged.empty() && unreadable.empty())) return;
  findings.problems.insert(findings.problems.end(), unreadable.begin(), unreadable.end());
  if (!damaged.empty())
    findings.refusals.push_back(L"nothing was joined: pieces differ from their checksum files (--force joins them)");
  if (!unreadable.empty())
    findings.refusals.push_back(
        L"nothing was joined: a checksum file cannot be read, so its pieces cannot be checked (--force joins them "
        L"unchecked and keeps their pieces)");
}

bool ChecksumProof::presentFor(const std::vector<PieceSet>& joins, const std::vector<FileEntry>&) const {
  for (const PieceSet& set : joins) {
    const auto checks = checks_.find(set.outputName());
    // One set is enough. there() is asked rather than fileOf, which gives null for a set without a
    // readable file.
    if (checks != checks_.end() && checks->second.checksums.there()) return true;
  }
  return false;
}

const std::optional<ChecksumFile>* ChecksumProof::fileOf(const PieceSet& set) const {
  const auto checks = checks_.find(set.outputName());
  // A pointer that is not null leads to an optional that holds a file, which is why callers may
  // write (*file)-> without testing the optional.
  return checks == checks_.end() || !checks->second.file() ? nullptr : &checks->second.file();
}

bool ChecksumProof::vouchesFor(const PieceSet& set, std::vector<std::wstring>& problems) const {
  const auto checks = checks_.find(set.outputName());
  // Having no checksum file is no objection; only one that is there and could not be read
  // withholds the pieces from deletion.
  if (checks == checks_.end() || checks->second.checksums.unreadable.empty()) return true;
  // Joined only with --force.
  problems.push_back(set.outputName() + L": not checked, since " + checksumFileName(set.outputName()) +
                     L" cannot be read (" + checks->second.checksums.unreadable + L"); its pieces are kept");
  return false;
}

bool ChecksumProof::checksJoinedFile(const PieceSet& set) const { return fileOf(set) != nullptr; }

bool ChecksumProof::pieceMatches(const PieceSet& set, const std::wstring& name, const std::string& sha256) const {
  const auto* file = fileOf(set);
  // Passes when there is nothing to compare with: no file, or no line for this piece. Only a line
  // with another hash gives false.
  return file == nullptr || !(*file)->lists(name) || (*file)->matches(name, sha256);
}

bool ChecksumProof::joinedMatches(const PieceSet& set, const std::string& sha256,
                                  std::vector<std::wstring>& problems) const {
  const auto* file = fileOf(set);
  const std::wstring output = set.outputName();
  // Stricter than pieceMatches: lists is not asked, and matches is false for a name without a
  // line, so a checksum file lacking the joined file's line fails here.
  if (file == nullptr || (*file)->matches(output, sha256)) return true;
  problems.push_back(output + L": the joined file does not match " + checksumFileName(output) +
                     L"; its pieces are kept");
  return false;
}

// The checksum file beside the joined file first: the pieces go only once their checksums
// are in place with it.
bool ChecksumProof::placeBesideJoined(const CallDirectories& call, const PieceSet& set, bool deleting,
                                      std::vector<std::wstring>& problems) {
  const auto* file = fileOf(set);
  // True also means that nothing had to be placed, so the caller may go on to the pieces.
  if (file == nullptr || call.same) return true;
  const std::wstring output = set.outputName(), name = checksumFileName(output);
  std::wstring why;
  // The text kept from checkBeforeJoin is written, not a fresh read, so the copy is the very file
  // the pieces were checked against.
  if (writeChecksumFile(call.destination, name, (*file)->text, why)) return true;
  problems.push_back(call.destination + name + L" cannot be written: " + why +
                     (deleting ? L"; the pieces of " + output + L" are kept" : std::wstring()));
  return false;
}

void ChecksumProof::removeWithPieces(const CallDirectories& call, const PieceSet& set,
                                     std::vector<std::wstring>& problems) {
  const auto* file = fileOf(set);
  // When source and destination are the same, the file in the source is the one beside the joined
  // file and has to stay.
  if (file == nullptr || call.same) return;
  const std::wstring output = set.outputName(), name = checksumFileName(output);
  std::wstring why;
  if (!removeChecksumFile(call.source, name, (*file)->text, why))
    problems.push_back(name + L": copied beside " + output + L", but not deleted: " + why);
}

}  // namespace piecetool
