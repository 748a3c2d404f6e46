// piecetool assemble SOURCE DESTINATION: ASSEMBLEFILE, with every proof that stands beside
// the sets. Let the proofs mend what they can; check each set against its proofs (nothing
// is joined where they refuse, unless --force); call the library, without deleting when
// any proof is there; check each joined file; put the proofs beside it and delete the
// pieces and the proofs of what is proven; report.
#include <algorithm>

#include "commands/call.h"
#include "commands/commands.h"
#include "commands/operands.h"
#include "outcome/report.h"
#include "outcome/verdicts.h"
#include "platform/progress.h"
#include "proofs/checksums/checksum_proof.h"
#include "proofs/recovery/recovery_proof.h"
#include "proofs/steps.h"
#include "sets/plan.h"
#include "text/usage.h"

namespace piecetool {

namespace {

// The bytes the work will write and read: the complete sets ASSEMBLEFILE joins; where a
// set has a checksum file, the pieces, the joined file, and the pieces again before they
// are deleted.
std::uint64_t bytesOfWork(const std::vector<FileEntry>& entries, const Options& options) {
  std::uint64_t total = 0;
  std::vector<std::wstring> names;
  for (const FileEntry& entry : entries) names.push_back(entry.name);
  for (const PieceSet& set : findSets(entries).sets) {
    if (!set.complete()) continue;
    const bool checked = std::find(names.begin(), names.end(), checksumFileName(set.outputName())) != names.end();
    total += set.bytes() * (checked ? (options.deleteInputs ? 4 : 3) : 1);
  }
  return total;
}

}  // namespace

int assemble(const std::vector<std::wstring>& operands, const Options& options) {
  if (operands.size() != 3) return usage(L"assemble takes SOURCE DESTINATION");
  int status = kOk;
  const std::optional<Call> call = Call::open(operands[1], operands[2], status);
  if (!call) return status;

  RecoveryProof recovery(options, call->library.module, Progress::count);
  ChecksumProof checksums(Progress::count);
  checksums.force = options.force;
  const std::vector<Proof*> proofs{&recovery, &checksums};

  // Sets that a proof can mend are mended first, so that they are joined.
  std::vector<std::wstring> mendProblems;
  for (Proof* proof : proofs)
    if (!proof->mendBeforeJoin(call->directories.source, mendProblems)) return kFailed;

  const Snapshot before = call->snapshot();
  const std::vector<FileEntry>& entries = before.places.front().entries;
  Findings findings;
  const char* result = nullptr;  // null when the call was not made
  bool libraryDeletes = false;
  call->run(bytesOfWork(entries, options), options, [&]() -> const char* {
    const std::vector<PieceSet> joins = plannedJoins(entries);
    for (Proof* proof : proofs) proof->checkBeforeJoin(call->directories.source, joins, findings);
    if (!findings.refusals.empty()) return nullptr;
    // Who deletes, decided once: piecetool, where any proof stands beside a set.
    bool anyProof = false;
    for (const Proof* proof : proofs) anyProof = proof->presentFor(joins, entries) || anyProof;
    const bool piecetoolDeletes = options.deleteInputs && anyProof;
    libraryDeletes = options.deleteInputs && !piecetoolDeletes;
    result = call->library.assemble(call->source.c_str(), call->destination.c_str(), libraryDeletes ? 1 : 0);
    finishJoins(proofs, call->directories, joins, piecetoolDeletes, Progress::count, findings);
    return result;
  }, findings);

  return sayOutcome(*call, result, libraryDeletes, 0, findings, mendProblems, before,
                    [&](const Snapshot& after, const CallFacts& facts) {
                      const Sets sets = findSets(entries);
                      const std::vector<JoinVerdict> verdicts = judgeJoins(sets, before, after);
                      if (options.verbose) reportAssemble(before, after, verdicts);
                      return assembleWarnings(verdicts, before, after, facts);
                    });
}

}  // namespace piecetool
