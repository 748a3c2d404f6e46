/*
 * Mends the sets of pieces in a directory one after another and reports the outcome as lines of
 * text. repairDirectory clears leftovers, lists the directory, finds the sets and their recovery
 * data, then gives each set to repairOne, which finds nothing to do, records why it cannot act, or
 * has repairSet rebuild the pieces. The results gather in one Repairs, whose damaged list is
 * filled only with sets that have no piece missing.
 */
#include "repairs.h"

#include <algorithm>
#include <exception>

#include "checksums.h"
#include "error_words.h"
#include "pieces/piece_name.h"
#include "pieces/scan.h"
#include "recovery/repair.h"
#include "reclaim.h"
#include "recovery_report.h"
#include "recovery_sets.h"

namespace piecetool {

namespace {

// Every name in rebuilt must read as a piece name. Whether a piece was missing comes from the
// check made before the repair: with 2 missing and 5 and 2 rebuilt, the text gives 2 as missing,
// then 5 as damaged.
std::wstring rebuiltWords(const SetRecovery& recovery, const std::vector<std::wstring>& rebuilt) {
  const std::vector<int> missing = recovery.missingPieces();
  std::vector<int> indices;
  for (const std::wstring& name : rebuilt) indices.push_back(piecefile::readPieceField(name)->index);
  std::sort(indices.begin(), indices.end());
  std::wstring text;
  for (int index : indices) {
    const bool wasMissing = std::find(missing.begin(), missing.end(), index) != missing.end();
    text += (text.empty() ? L"" : L", ") + threeDigits(index) + (wasMissing ? L" (it was missing)" : L" (it was damaged)");
  }
  return text;
}

void repairOne(const std::wstring& directory, const PieceSet& pieces, const SetRecovery* recovery,
               const recovery::RecoveryFiles& files, bool forAssemble, ByteCounter counter, Repairs& out) {
  const std::wstring output = pieces.outputName();
  // Without recovery data a set is reported only when not called for assemble, and only if pieces
  // are missing: with 2 of 5 gone it says 3 of 5.
  if (recovery == nullptr) {
    if (!forAssemble && !pieces.complete()) {
      std::wstring missing;
      for (int index : pieces.missing()) missing += L" " + threeDigits(index);
      out.problems.push_back(output + L": " + std::to_wstring(pieces.count - static_cast<int>(pieces.missing().size())) +
                             L" of " + std::to_wstring(pieces.count) + L" pieces, missing" + missing +
                             L", and no recovery data to rebuild them");
    }
    return;
  }
  if (!recovery->usable()) {
    out.problems.push_back(output + L": " + recovery->files.front() + L" cannot be used: " + recovery->problem);
    return;
  }
  if (recovery->whole()) return;
  const bool allThere = recovery->missingPieces().empty();
  const std::vector<std::wstring> blocked = blocks(*recovery);
  // What blocks a set matters only when the recovery slices do not suffice; otherwise the repair
  // goes ahead despite it.
  if (!recovery->repairable() && !blocked.empty()) {
    std::wstring why;
    for (const std::wstring& block : blocked) why += block + L"; ";
    out.problems.push_back(output + L": not repaired: " + why + L"without that, " + badPieces(*recovery) +
                           L"; nothing was changed");
    if (allThere) out.damaged.push_back(output);
    return;
  }
  if (!recovery->repairable()) {
    if (forAssemble && !allThere) {
      out.problems.push_back(output + L": left alone, and not repaired: " + badPieces(*recovery));
      return;
    }
    out.problems.push_back(output + L": cannot be repaired: " + badPieces(*recovery) + L"; nothing was changed");
    if (allThere) out.damaged.push_back(output);
    return;
  }
  const ChecksumLookup sums = readChecksumFile(directory, checksumFileName(output));
  recovery::RepairRequest request;
  request.directory = directory;
  request.files = &files;
  request.set = recovery->set;
  request.check = &recovery->check;
  request.counter = counter;
  // A name the checksum file does not list passes; only a listed one with another hash is refused.
  // The lambda refers to sums, which lives until after repairSet has returned.
  if (sums.file)
    request.alsoMatches = [&](const std::wstring& name, const std::string& sha256) {
      return !sums.file->lists(name) || sums.file->matches(name, sha256);
    };
  std::vector<std::wstring> rebuilt;
  std::wstring why;
  if (!recovery::repairSet(request, rebuilt, why)) {
    // rebuilt can be filled even on failure, and then names the pieces already replaced.
    out.problems.push_back(output + L": not repaired: " + why +
                           (rebuilt.empty() ? L"; nothing was changed"
                                            : L"; rewritten and verified before that: " + rebuiltWords(*recovery, rebuilt)));
    if (allThere) out.damaged.push_back(output);
    return;
  }
  out.notes.push_back(output + L": repaired: " + rebuiltWords(*recovery, rebuilt));
}

}  // namespace

Repairs repairDirectory(const std::wstring& directory, bool forAssemble, ByteCounter counter) {
  Repairs out;
  // What a stopped call (a killed repair among them) left here goes first, as a library
  // call into a directory reclaims it.
  reclaimLeftovers(directory);
  // Listed only after the reclaiming, so that leftovers it removed do not show up as entries.
  const std::vector<FileEntry> entries = listDirectory(directory);
  if (!anyRecoveryFiles(entries) && forAssemble) return out;
  Sets sets = findSets(entries);
  const DirectoryRecovery recovery = findRecovery(directory, entries, sets, counter);
  for (const RecoveryNote& note : recovery.notes)
    if (note.problem) out.problems.push_back(note.name() + L": " + note.text());
  for (const PieceSet& pieces : sets.sets) {
    // An exception ends only this set's repair; the sets after it still get their turn.
    try {
      repairOne(directory, pieces, recovery.of(pieces), recovery.files, forAssemble, counter, out);
    } catch (const std::exception& failure) {
      out.problems.push_back(pieces.outputName() + L": not repaired: " + exceptionWords(failure) +
                             L"; what was not finished is left as it was");
    }
  }
  return out;
}

}  // namespace piecetool
