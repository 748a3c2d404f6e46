#pragma once
// What --verbose says after a call: the files it created and removed, from listings of
// both directories before and after, and what it made of the source's files.
#include <cstdint>
#include <string>
#include <vector>

#include "outcome/verdicts.h"
#include "sets/snapshot.h"

namespace piecetool {

// created / removed, then for DIVIDEFILE how many files were cut and which were left
// whole, for ASSEMBLEFILE how many sets were joined and which were left alone (outcome/verdicts.h).
void reportDivide(const Snapshot& before, const Snapshot& after, const std::vector<CutVerdict>& verdicts);
void reportAssemble(const Snapshot& before, const Snapshot& after, const std::vector<JoinVerdict>& verdicts);

}  // namespace piecetool
