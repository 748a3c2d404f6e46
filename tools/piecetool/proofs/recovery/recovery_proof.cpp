/*
 * Hands each stage of a cut or a join to the recovery functions and passes what they report into
 * the caller's lists. For a join, presentFor has to run first, since checkJoinedFiles and
 * afterJoins do nothing while present_ is false. The check then fills joined_, which the removal
 * reads.
 */
#include "proofs/recovery/recovery_proof.h"

#include "proofs/recovery/after_cut.h"
#include "proofs/recovery/found.h"
#include "proofs/recovery/repairs.h"

namespace piecetool {

std::set<std::wstring> RecoveryProof::makeAfterCut(const CallDirectories& call, const std::vector<PlannedCut>& cuts,
                                                   const std::set<std::wstring>& deleting, Findings& findings) {
  RecoveryCuts made = finishRecoveryCuts(call.source, call.destination, cuts, options_.recovery, deleting,
                                         options_.deleteInputs, counter_);
  findings.problems.insert(findings.problems.end(), made.problems.begin(), made.problems.end());
  findings.notes.insert(findings.notes.end(), made.notes.begin(), made.notes.end());
  return made.made;
}

// The true is forAssemble: a directory with no PAR2 files passes without a word, and false comes
// back only when damaged sets remain and force is off.
bool RecoveryProof::mendBeforeJoin(const std::wstring& source, std::vector<std::wstring>& problems) {
  return runRepairs(source, true, options_, library_, problems);
}

bool RecoveryProof::presentFor(const std::vector<PieceSet>&, const std::vector<FileEntry>& entries) const {
  present_ = anyRecoveryFiles(entries);
  return present_;
}

void RecoveryProof::checkJoinedFiles(const CallDirectories& call, const std::vector<PieceSet>& joins,
                                     std::set<std::wstring>& disproven, std::vector<std::wstring>& problems) {
  if (!present_) return;
  joined_ = checkJoined(call.source, call.destination, joins, counter_, problems);
  // Only adds to disproven, so outputs the caller put there earlier stay.
  for (const auto& [output, verified] : joined_.verified)
    if (!verified) disproven.insert(output);
}

void RecoveryProof::afterJoins(const CallDirectories& call, bool deleting, Findings& findings) {
  if (deleting && present_) removeRecoveryFiles(call.source, joined_, findings.notes, findings.problems);
}

}  // namespace piecetool
