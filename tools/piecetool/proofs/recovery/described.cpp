/*
 * Puts the outcome of a recovery check into words for people and into JSON for programs. Nothing
 * here reads a disk or changes a set: every answer is worked out afresh from the SetRecovery and
 * the RecoveryFiles passed in. blocks() and badPieces() supply the reasons and the counts, and
 * describeRecovery() and recoveryJson() build on them. The verdict is chosen once for each form,
 * in state() and in describeRecovery(), by the same tests in the same order, so a change to one
 * needs the same change in the other.
 */
#include "proofs/recovery/described.h"

#include "text/json.h"

namespace piecetool {

namespace {

std::wstring indices(const std::vector<int>& values) {
  std::wstring text;
  for (int value : values) text += (text.empty() ? L"" : L" ") + threeDigits(value);
  return text;
}

std::vector<std::wstring> quoted(const std::vector<std::wstring>& texts) {
  std::vector<std::wstring> out;
  for (const std::wstring& text : texts) out.push_back(jsonString(text));
  return out;
}

// Zero takes the plural form: "0 slices", "1 slice", "2 slices".
std::wstring plural(std::size_t count, const wchar_t* one, const wchar_t* many) {
  return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

// names and damagedIn run in parallel, one entry for each PAR2 file. Damage is counted by file,
// not by recovery set, so a file with 3 damaged packets that serves two sets adds 3 to both.
std::size_t damagedPackets(const SetRecovery& recovery, const par2::RecoveryFiles& files) {
  std::size_t damaged = 0;
  for (std::size_t at = 0; at < files.names.size(); ++at)
    for (const std::wstring& name : recovery.files)
      if (files.names[at] == name) damaged += files.damagedIn[at];
  return damaged;
}

// The order matters: repairable() is false for a whole set, so whole is tested first. With 40 bad
// slices and 50 recovery slices, a missing notes.txt of the same recovery set gives "blocked";
// with 60 bad slices it is "unrepairable", whatever else blocks it.
const wchar_t* state(const SetRecovery& recovery) {
  if (!recovery.usable()) return L"unusable";
  if (recovery.whole()) return L"whole";
  if (recovery.repairable()) return L"repairable";
  return recovery.check.badSlices <= recovery.check.recoverySlices && !blocks(recovery).empty() ? L"blocked"
                                                                                                 : L"unrepairable";
}

}  // namespace

std::vector<std::wstring> blocks(const SetRecovery& recovery) {
  std::vector<std::wstring> found = recovery.unreadablePieces();
  for (int index : recovery.ambiguousPieces())
    found.push_back(threeDigits(index) + L": its recovery data gives it two MD5s or slice checksums, and it matches none");
  // Said only where it is what stands in the way: a set that could not repair them anyway
  // is said to be so, as before.
  const bool enough = recovery.check.badSlices <= recovery.check.recoverySlices && recovery.check.unrebuildable.empty();
  for (int index : enough ? recovery.unrecognisedPieces() : std::vector<int>())
    found.push_back(threeDigits(index) + L": not one of its slices matches its recovery data, which may be another "
                                         L"file's under its name: its bytes are kept (move it aside to have it rebuilt)");
  for (const std::wstring& other : recovery.inTheWay())
    found.push_back(other + L", and its recovery data needs it whole");
  return found;
}

std::wstring badPieces(const SetRecovery& recovery) {
  // A piece that is there but cannot be read is in neither list; blocks() names it instead.
  const std::vector<int> missing = recovery.missingPieces(), damaged = recovery.damagedPieces();
  std::wstring which;
  if (!missing.empty()) which = indices(missing) + L" missing";
  if (!damaged.empty()) which += (which.empty() ? L"" : L", ") + indices(damaged) + L" damaged";
  return plural(missing.size() + damaged.size(), L"piece", L"pieces") + L" bad (" + which + L"), " +
         plural(recovery.check.badSlices, L"slice", L"slices") + L" to rebuild, and its recovery data holds " +
         std::to_wstring(recovery.check.recoverySlices);
}

std::wstring describeRecovery(const SetRecovery& recovery, const par2::RecoveryFiles& files) {
  std::wstring text;
  if (!recovery.usable()) {
    // findRecovery keeps no unusable set without a file to name, so front() has one to give.
    text = recovery.files.front() + L" cannot be used: " + recovery.problem;
  } else if (recovery.whole()) {
    // wholePieces() divides the recovery slices by the slices of the largest piece and rounds
    // down, so the number holds whichever pieces are lost: 250 recovery slices and a largest piece
    // of 100 make 2.
    text = L"recovery data matches: " + plural(recovery.check.recoverySlices, L"slice", L"slices") + L" in " +
           plural(recovery.files.size(), L"file", L"files") + L", enough for any " +
           std::to_wstring(recovery.wholePieces()) + L" whole " + (recovery.wholePieces() == 1 ? L"piece" : L"pieces");
  } else {
    const std::vector<std::wstring> blocked = blocks(recovery);
    for (const std::wstring& block : blocked) text += block + L"; ";
    const wchar_t* verdict = recovery.repairable() ? L"repairable: "
                             : recovery.check.badSlices <= recovery.check.recoverySlices && !blocked.empty()
                                 ? L"not repairable now: "
                                 : L"not repairable: ";
    if (!recovery.check.unrebuildable.empty()) text += verdict + recovery.check.unrebuildable + L"; ";
    else text += verdict;
    text += badPieces(recovery) + L" (any " + std::to_wstring(recovery.wholePieces()) + L" whole " +
            (recovery.wholePieces() == 1 ? L"piece)" : L"pieces)");
  }
  // Added after every verdict, since a set can be whole while its recovery files are damaged.
  const std::size_t damaged = damagedPackets(recovery, files);
  if (damaged > 0) text += L"; " + plural(damaged, L"damaged packet", L"damaged packets") + L" of its recovery files skipped";
  return text;
}

std::wstring recoveryJson(const SetRecovery* recovery, const par2::RecoveryFiles& files) {
  if (recovery == nullptr) return L"null";
  std::vector<std::wstring> names;
  for (const std::wstring& name : recovery->files) names.push_back(jsonString(name));
  // An unusable set may have no recovery set behind it, so its slice size is given as 0 without
  // following the pointer.
  const bool usable = recovery->usable();
  return L"{\"state\": \"" + std::wstring(state(*recovery)) + L"\", \"files\": [" + joined(names, L", ") +
         L"], \"problem\": " + jsonOrNull(recovery->problem) + L", \"sliceSize\": " +
         std::to_wstring(usable ? recovery->set->sliceSize : 0) + L", \"recoverySlices\": " +
         std::to_wstring(recovery->check.recoverySlices) + L", \"wholePieces\": " +
         std::to_wstring(recovery->wholePieces()) + L", \"missing\": " + numbers(recovery->missingPieces()) +
         L", \"damaged\": " + numbers(recovery->damagedPieces()) + L", \"slicesToRebuild\": " +
         std::to_wstring(recovery->check.badSlices) + L", \"damagedPackets\": " +
         std::to_wstring(damagedPackets(*recovery, files)) + L", \"blocks\": [" + joined(quoted(blocks(*recovery)), L", ") +
         L"]}";
}

}  // namespace piecetool
