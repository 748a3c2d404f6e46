#pragma once
// divide --recovery: after DIVIDEFILE, recovery data in PAR 2.0 beside the pieces of each
// file cut (par2/create.h), made only from pieces that hold the source's bytes: the
// source is read beside them and compared byte for byte. Where piecetool deletes the
// sources itself and no checksum file is asked for, each source is deleted here, through
// the handle that read it, once its recovery files are in place.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/hashing.h"
#include "sets/plan.h"

namespace piecetool {

struct RecoveryCuts {
  std::vector<std::wstring> problems;  // what was not done, one line each
  std::vector<std::wstring> notes;     // what each set of recovery files can mend
  std::set<std::wstring> made;         // the cuts whose recovery files are in place
};

RecoveryCuts finishRecoveryCuts(const std::wstring& source, const std::wstring& destination,
                                const std::vector<PlannedCut>& cuts, std::uint32_t percent,
                                const std::set<std::wstring>& deleting, bool durable, ByteCounter counter);

}  // namespace piecetool
