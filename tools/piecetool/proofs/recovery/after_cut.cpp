/*
 * Makes recovery files for each cut in turn and, where asked, deletes that cut's source
 * afterwards. finishRecoveryCuts gives every cut to finishCut, which looks for all the pieces,
 * holds the source open, has par2::createRecovery do the work, and only then removes the source
 * through the same handle. What happened is gathered in one RecoveryCuts, and trouble with one cut
 * does not stop the next.
 */
#include "proofs/recovery/after_cut.h"

#include <cwchar>
#include <exception>

#include "common/error_words.h"
#include "common/paths.h"
#include "fs/probe.h"
#include "par2/create.h"
#include "piecefile.h"
#include "pieces/piece_name.h"

namespace piecetool {

namespace {

// One decimal, dropped when it is zero: 32.0 gives "32 %", 12.5 gives "12.5 %".
std::wstring percentText(double value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.1f", value);
  std::wstring shown = text;
  if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, L".0") == 0) shown.resize(shown.size() - 2);
  return shown + L" %";
}

// "a.bin: recovery data a.bin.par2 + 3 volumes: 16 slices of 4096 bytes, 32 % of its 50;
// it can rebuild any 1 of its 4 pieces"
std::wstring describe(const PlannedCut& cut, const par2::CreateSummary& made, std::uint32_t percent) {
  const double share = 100.0 * made.recoverySlices / static_cast<double>(made.inputSlices);
  // Rounded down to whole pieces: at 16 slices per piece, 16 recovery slices rebuild 1, and 31
  // would still rebuild 1.
  const std::uint32_t whole = made.recoverySlices / made.slicesPerPiece;
  std::wstring text = cut.name + L": recovery data " + made.files.front() + L" + " +
                      std::to_wstring(made.files.size() - 1) + (made.files.size() == 2 ? L" volume: " : L" volumes: ") +
                      std::to_wstring(made.recoverySlices) + L" slices of " + std::to_wstring(made.sliceSize) +
                      L" bytes, " + percentText(share) + L" of its " + std::to_wstring(made.inputSlices);
  // The 99 lets plain rounding up to a whole slice pass: 5 % of 50 slices is 2.5, and 3 slices
  // give 300, not above 250 + 99. With 16 slices, 1600 is above it, so the raise is told.
  if (static_cast<std::uint64_t>(made.recoverySlices) * 100 > made.inputSlices * percent + 99)
    text += L" (" + std::to_wstring(percent) + L" % asked, raised so that a whole piece can be rebuilt)";
  return text + L"; it can rebuild any " + std::to_wstring(whole) + L" of its " + std::to_wstring(made.pieces) +
         L" pieces, or " + std::to_wstring(made.recoverySlices) + L" damaged slices anywhere";
}

void finishCut(const std::wstring& source, const std::wstring& destination, const PlannedCut& cut,
               std::uint32_t percent, bool deleteSource, bool durable, ByteCounter counter, RecoveryCuts& outcome) {
  const piecefile::NameParts parts = piecefile::splitName(cut.name);
  const std::wstring countText = threeDigits(cut.count);
  par2::CreateRequest request;
  request.directory = destination;
  request.wholeName = cut.name;
  for (int index = 1; index <= cut.count; ++index) {
    request.pieces.push_back(pieceName(parts.stem, countText, index, parts.tail));
    // One piece that is missing or cannot be probed drops the whole cut before anything is
    // written, and the cut stays out of outcome.made.
    auto there = piecefile::fs::probe(piecefile_tools::pathIn(destination, request.pieces.back()));
    if (!there || !there->exists) return;  // not cut by this call: the call has said why
  }
  auto input = hold(source, cut.name, deleteSource);
  if (!input) {
    outcome.problems.push_back(cut.name + L": cannot be read to check its pieces; kept, and no recovery data written");
    return;
  }
  request.percent = percent;
  request.creator = "Created by piecetool version " PIECEFILE_VERSION ".";
  request.durable = durable;
  // Points to the local input, which stays held through createRecovery and the later remove, so
  // the file deleted is the one that was read.
  request.source = &*input;
  request.counter = counter;
  par2::CreateSummary made;
  std::wstring why;
  if (!par2::createRecovery(request, made, why)) {
    outcome.problems.push_back(cut.name + L": no recovery data written: " + why +
                               (deleteSource ? L"; " + cut.name + L" is kept" : std::wstring()));
    return;
  }
  // Entered before the deletion is tried: a source that cannot be deleted adds a problem line, but
  // its recovery files still count as made.
  outcome.made.insert(cut.name);
  outcome.notes.push_back(describe(cut, made, percent));
  if (deleteSource && !input->remove())
    outcome.problems.push_back(cut.name + L": checked, but could not be deleted" + whyNotDeleted(*input));
}

}  // namespace

RecoveryCuts finishRecoveryCuts(const std::wstring& source, const std::wstring& destination,
                                const std::vector<PlannedCut>& cuts, std::uint32_t percent,
                                const std::set<std::wstring>& deleting, bool durable, ByteCounter counter) {
  RecoveryCuts outcome;
  for (const PlannedCut& cut : cuts) {
    try {
      finishCut(source, destination, cut, percent, deleting.count(cut.name) != 0, durable, counter, outcome);
    } catch (const std::exception& failure) {
      outcome.problems.push_back(cut.name + L": no recovery data written: " + piecefile_tools::exceptionWords(failure) + L"; it is kept");
    }
  }
  return outcome;
}

}  // namespace piecetool
