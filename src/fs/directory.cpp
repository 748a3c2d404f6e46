/*
 * Runs a Win32 search one entry ahead: the constructor fetches the first, and next hands out the
 * held entry before fetching another.
 */
#include "fs/directory.h"

namespace piecefile::fs {

DirectorySearch::DirectorySearch(const std::string& pattern)
    : find_(FindFirstFileA(pattern.c_str(), &data_)) {
  pending_ = static_cast<bool>(find_);
}

bool DirectorySearch::next(DirectoryEntry& entry) {
  if (!pending_) return false;
  entry.name = data_.cFileName;
  entry.isDirectory = (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Widened before the shift: high 1 and low 0 give 4294967296 bytes.
  entry.size = (static_cast<std::uint64_t>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow;
  pending_ = FindNextFileA(find_.get(), &data_) != 0;
  if (!pending_) find_.reset();
  return true;
}

}  // namespace piecefile::fs
