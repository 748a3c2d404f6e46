// piecetool divide SOURCE DESTINATION SIZE: DIVIDEFILE, with the proofs asked for made
// beside the pieces. Plan the cuts; call the library, without deleting when any proof
// takes part; let each proof make itself from pieces compared with their source; delete
// each source, through the handle that held it, once every proof stands for its cut;
// report.
#include "commands/call.h"
#include "commands/commands.h"
#include "commands/operands.h"
#include "outcome/report.h"
#include "outcome/verdicts.h"
#include "platform/output.h"
#include "platform/progress.h"
#include "proofs/checksums/checksum_proof.h"
#include "proofs/recovery/recovery_proof.h"
#include "proofs/steps.h"
#include "sets/plan.h"
#include "text/size.h"
#include "text/usage.h"

namespace piecetool {

namespace {

// The bytes the work will write and read: the files DIVIDEFILE cuts, and with each proof
// the pieces and the source read once more.
std::uint64_t bytesOfWork(const std::vector<FileEntry>& entries, std::int32_t pieceSize, std::size_t proofs) {
  std::uint64_t total = 0;
  for (const PlannedCut& cut : plannedCuts(entries, pieceSize)) total += cut.size * (1 + 2 * proofs);
  return total;
}

}  // namespace

int divide(const std::vector<std::wstring>& operands, const Options& options) {
  if (operands.size() != 4) return usage(L"divide takes SOURCE DESTINATION SIZE");
  const auto size = parseSize(toUtf8(operands[3]));
  if (!size) return usage(L"SIZE '" + operands[3] + L"' is not a positive number of bytes below 2G (e.g. 1440K, 700M)");
  const std::int32_t pieceSize = *size;
  int status = kOk;
  const std::optional<Call> call = Call::open(operands[1], operands[2], status);
  if (!call) return status;

  // Recovery data first, made from pieces compared with their source; the checksum file
  // then, and a source is deleted only once both are in place.
  RecoveryProof recovery(options, call->library.module, Progress::count);
  ChecksumProof checksums(Progress::count);
  std::vector<Proof*> proofs;
  if (options.recovery > 0) proofs.push_back(&recovery);
  if (options.checksum) proofs.push_back(&checksums);
  // Who deletes, decided once: piecetool, where any proof takes part.
  const bool libraryDeletes = options.deleteInputs && proofs.empty();

  const Snapshot before = call->snapshot();
  const std::vector<FileEntry>& entries = before.places.front().entries;
  Findings findings;
  const char* result = nullptr;  // null when the call was not made
  call->run(bytesOfWork(entries, pieceSize, proofs.size()), options, [&]() -> const char* {
    const std::vector<PlannedCut> cuts = proofs.empty() ? std::vector<PlannedCut>() : plannedCuts(entries, pieceSize);
    result = call->library.divide(call->source.c_str(), call->destination.c_str(), pieceSize, libraryDeletes ? 1 : 0);
    if (!proofs.empty()) makeAfterCut(proofs, call->directories, cuts, options.deleteInputs, findings);
    return result;
  }, findings);

  return sayOutcome(*call, result, libraryDeletes, pieceSize, findings, {}, before,
                    [&](const Snapshot& after, const CallFacts& facts) {
                      const std::vector<CutVerdict> verdicts = judgeCuts(before, after, pieceSize);
                      if (options.verbose) reportDivide(before, after, verdicts);
                      return divideWarnings(verdicts, before, after, facts);
                    });
}

}  // namespace piecetool
