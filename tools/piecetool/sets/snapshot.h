#pragma once
// Listings of the directories of a call, taken before and after it: what the call came to
// is judged from them (outcome/), never from a name alone.
#include <string>
#include <utility>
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

}  // namespace piecetool
