#pragma once
// piecetool repair, and the repairs assemble makes before it joins: every set of pieces
// in a directory that its recovery data can mend is rebuilt in place (par2/repair.h);
// a set it cannot mend is named, with why, and left exactly as it was.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/hashing.h"
#include "text/options.h"

namespace piecetool {

struct Repairs {
  std::vector<std::wstring> notes;     // what was rebuilt
  std::vector<std::wstring> problems;  // what was not done, one line each
  // Sets whose pieces are all there but differ from their recovery data, and cannot be
  // mended: assemble joins none of them without --force.
  std::vector<std::wstring> damaged;
};

// forAssemble: only sets with recovery data are spoken of, and an incomplete set the data
// cannot mend is no failure of its own (its pieces may still be coming).
Repairs repairDirectory(const std::wstring& directory, bool forAssemble, ByteCounter counter);

// piecetool repair DIRECTORY, and the repairs assemble makes first, on the status line's
// thread: what was rebuilt is said, what was not done is said with why and added to
// problems. False when, for assemble, a complete set differs from its recovery data and
// cannot be mended: nothing is then joined, unless --force. library: the loaded DLL, whose
// writes the status line counts, or null.
bool runRepairs(const std::wstring& directory, bool forAssemble, const Options& options, HMODULE library,
                std::vector<std::wstring>& problems);

}  // namespace piecetool
