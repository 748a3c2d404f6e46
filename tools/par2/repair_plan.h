#pragma once
// Whether a set's missing and damaged slices can be rebuilt from the recovery slices at
// hand, and from which: check and repair both ask here, so that what check calls
// repairable is what repair does, with the same why when it is not.
//
// Solving for m slices costs about m * m * (2m + slices of the set) field operations,
// which for small slices dwarfs the rebuild itself (8192 slices of 4 bytes: minutes, for
// 32 KiB): a set may take at most four times the work of its rebuild, plus a floor that
// any sane set passes (32768 slices of 4 bytes with 500 of them to rebuild; under a
// second).
// So what recovery data from anywhere costs stays in proportion to the data it mends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "par2/field/matrix.h"
#include "par2/format/recovery_set.h"
#include "par2/verify.h"

namespace par2 {

// The most slices one repair rebuilds: the matrix grows with their square.
constexpr std::size_t kMaxRebuiltSlices = 8192;
// The work of the solve any set may take, whatever its size: 2^33 field operations.
constexpr double kLeastSolveWork = 8589934592.0;
constexpr double kSolveWorkPerRebuildWork = 4.0;

struct SliceAt {
  std::size_t position;  // the file, in the Main packet's order
  std::size_t slice;     // within it
  std::uint32_t number;  // within the set
};

// One exponent's recovery packets: the first read, then others with other data (one of
// them is the genuine slice, and only a result that checks tells which).
struct Candidate {
  std::uint32_t exponent = 0;
  std::vector<const RecoverySlice*> versions;
  bool disputed() const { return versions.size() > 1; }
};

struct RepairPlan {
  std::wstring refusal;  // empty when the slices can be rebuilt; otherwise why not, in words
  std::vector<SliceAt> intact, missing;
  // Exponents whose packets all agree first, each in exponent order: one whose packets
  // differ is used only where the others do not suffice.
  std::vector<Candidate> candidates;
  Inverse inverse;  // over candidates, inverse.chosen indexing them
};

// For a check that nothing blocks: the slices not good, and how to rebuild them; or why
// they cannot be (a missing file's name the file system cannot hold among the reasons).
RepairPlan planRepair(const RecoverySet& set, const SetCheck& check);

// The field operations of the solve, and what a set of this shape may take of them.
double solveWork(std::size_t rebuilt, std::size_t slices);
double solveAllowance(std::size_t rebuilt, std::size_t slices, std::uint64_t sliceSize);

}  // namespace par2
