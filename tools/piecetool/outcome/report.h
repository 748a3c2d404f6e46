#pragma once
// What --verbose says after a call: the files it created and removed, from listings of
// both directories before and after, and what it made of the source's files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/directories.h"

namespace piecetool {

struct Snapshot {
  struct Place {
    std::string shown;        // the directory as the user spelt it, ending in a separator
    std::wstring directory;   // as the library reads it
    std::vector<FileEntry> entries;
  };
  std::vector<Place> places;  // the source, then the destination unless it is the source

  static Snapshot take(const std::vector<std::pair<std::string, std::wstring>>& directories);
  // The same directories, listed now.
  Snapshot again() const;
};

struct CutVerdict;
struct JoinVerdict;

// created / removed, then for DIVIDEFILE how many files were cut and which were left
// whole, for ASSEMBLEFILE how many sets were joined and which were left alone (outcome.h).
void reportDivide(const Snapshot& before, const Snapshot& after, const std::vector<CutVerdict>& verdicts);
void reportAssemble(const Snapshot& before, const Snapshot& after, const std::vector<JoinVerdict>& verdicts);

}  // namespace piecetool
