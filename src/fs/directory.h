#pragma once
#include <cstdint>
#include <string>

#include "fs/handle.h"

namespace piecefile::fs {

struct DirectoryEntry {
  std::string name;  // bare name, no directory part
  bool isDirectory = false;
  std::uint64_t size = 0;
};

// One pass over the entries matching a pattern, in the order the file system gives them.
// A directory that does not exist or cannot be read simply has no entries.
class DirectorySearch {
 public:
  explicit DirectorySearch(const std::string& pattern);
  bool next(DirectoryEntry& entry);

 private:
  // data_ comes first: members are initialised in this order, and find_'s initialiser
  // fills data_ with the first entry, which a later data_{} would wipe out.
  WIN32_FIND_DATAA data_{};
  UniqueFind find_;
  bool pending_ = false;  // data_ holds an entry not handed out yet
};

}  // namespace piecefile::fs
