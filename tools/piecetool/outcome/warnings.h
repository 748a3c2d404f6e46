#pragma once
// What piecetool says on standard error after divide or assemble about every file it was
// asked to cut and every set it was asked to join that did not come out whole: each named,
// with why in words, judged from what the directories hold (verdicts.h, obstacles.h), the
// library's own result only where the files tell nothing more.
#include <string>
#include <vector>

#include "outcome/verdicts.h"

namespace piecetool {

struct Warning {
  std::wstring text;  // without the "piecetool: " that starts every message
  bool notDone;       // something asked for was not done; false for a set still arriving
};

struct CallFacts {
  std::wstring source, destination;          // as the library reads them
  std::wstring shownDestination;             // as the user typed it
  bool libraryDeletes = false;               // the library was asked to delete what it used
  std::string result;                        // the library's result text
  std::int32_t pieceSize = 0;
};

std::vector<Warning> divideWarnings(const std::vector<CutVerdict>& verdicts, const Snapshot& before,
                                    const Snapshot& after, const CallFacts& facts);
std::vector<Warning> assembleWarnings(const std::vector<JoinVerdict>& verdicts, const Snapshot& before,
                                      const Snapshot& after, const CallFacts& facts);

}  // namespace piecetool
