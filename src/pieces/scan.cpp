#include "pieces/scan.h"

#include "fs/directory.h"

namespace piecefile {

NameList scanDirectory(const std::string& directory, std::int32_t threshold) {
  NameList names;
  fs::DirectorySearch search(directory + "*.*");
  fs::DirectoryEntry entry;
  while (search.next(entry)) {
    if (entry.isDirectory) continue;
    if (entry.size < kSizeLimit && static_cast<std::int64_t>(entry.size) > threshold)
      names.push_back(entry.name);
  }
  return names;
}

}  // namespace piecefile
