#include "par2/repair_plan.h"

#include "par2/field/buffer.h"
#include "par2/field/gf16.h"
#include "par2/platform/name_room.h"

namespace par2 {

namespace {

std::wstring millions(double operations) {
  return std::to_wstring(static_cast<std::uint64_t>(operations / 1e6 + 0.5)) + L" million";
}

}  // namespace

double solveWork(std::size_t rebuilt, std::size_t slices) {
  const double m = static_cast<double>(rebuilt);
  // The inverse (each of m rows against up to m others, 2m words long, then cleared back)
  // and the shares of every intact slice in each rebuilt one.
  return m * m * (2 * m + static_cast<double>(slices));
}

double solveAllowance(std::size_t rebuilt, std::size_t slices, std::uint64_t sliceSize) {
  // The rebuild itself: each of the slices (intact ones and recovery ones) into each
  // rebuilt slice, a word at a time.
  const double rebuild = static_cast<double>(rebuilt) * static_cast<double>(slices) *
                         static_cast<double>(roundToUnit(sliceSize) / 2);
  return kLeastSolveWork + kSolveWorkPerRebuildWork * rebuild;
}

RepairPlan planRepair(const RecoverySet& set, const SetCheck& check) {
  RepairPlan plan;
  std::uint32_t number = 0;
  for (std::size_t position = 0; position < set.order.size() && position < check.files.size(); ++position) {
    const FileCheck& file = check.files[position];
    for (std::size_t s = 0; s < file.slices; ++s, ++number)
      (file.isGood(s) ? plan.intact : plan.missing).push_back({position, s, number});
  }
  const std::size_t m = plan.missing.size();
  if (m == 0) return plan;
  if (m > set.slices.size()) {
    plan.refusal = std::to_wstring(m) + L" slices are missing or damaged, and the recovery data holds " +
                   std::to_wstring(set.slices.size());
    return plan;
  }
  if (m > kMaxRebuiltSlices) {
    plan.refusal = std::to_wstring(m) + L" slices would have to be rebuilt, more than the " +
                   std::to_wstring(kMaxRebuiltSlices) + L" rebuilt at once";
    return plan;
  }
  // A missing file takes its name at the end: one the file system cannot hold is said now.
  for (const FileCheck& file : check.files) {
    if (file.present) continue;
    plan.refusal = nameWontFit(file.name);
    if (!plan.refusal.empty()) return plan;
  }
  const double work = solveWork(m, number), allowed = solveAllowance(m, number, set.sliceSize);
  if (work > allowed) {
    plan.refusal = L"rebuilding its " + std::to_wstring(m) + L" slices of " + std::to_wstring(set.sliceSize) +
                   L" bytes would take more work than their size warrants (about " + millions(work) +
                   L" field operations to solve for them, where " + millions(allowed) + L" are allowed)";
    return plan;
  }
  for (int disputed = 0; disputed < 2; ++disputed)
    for (const auto& [exponent, slice] : set.slices) {
      const auto others = set.otherSlices.find(exponent);
      const bool differ = others != set.otherSlices.end() && !others->second.empty();
      if (differ != (disputed == 1)) continue;
      Candidate candidate;
      candidate.exponent = exponent;
      candidate.versions.push_back(&slice);
      if (differ)
        for (const RecoverySlice& other : others->second) candidate.versions.push_back(&other);
      plan.candidates.push_back(std::move(candidate));
    }
  if (!invertChoosing(
          m, plan.candidates.size(),
          [&](std::size_t c, std::size_t k) {
            return recoveryCoefficient(inputConstantLog(plan.missing[k].number), plan.candidates[c].exponent);
          },
          bestKernel(), plan.inverse))
    plan.refusal = L"its recovery slices cannot rebuild these slices (no " + std::to_wstring(m) +
                   L" of them are independent)";
  return plan;
}

}  // namespace par2
