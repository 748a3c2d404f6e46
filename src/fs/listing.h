#pragma once
#include <cstdint>

#include "base/failure.h"
#include "base/text.h"
#include "fs/handle.h"
#include "fs/mark.h"
#include "fs/path.h"

namespace piecefile::fs {

struct DirectoryEntry {
  TextView name;  // bare name; valid until the next entry is read
  std::uint64_t size = 0;
  std::uint32_t attributes = 0;  // see fs/attributes.h
  std::uint64_t lastWrite = 0;   // FILETIME ticks: with the size, tells a rewritten file from the one before
  EntryTimes times;              // its creation and last access, where the library's mark may be
};

// One pass over the entries a pattern matches, in the order the file system gives them,
// the first one included. A directory that does not exist or cannot be read has none.
class DirectoryListing {
 public:
  // Fails only when the memory runs out.
  static Result<DirectoryListing> open(const Path& pattern) noexcept;
  ~DirectoryListing();
  DirectoryListing(DirectoryListing&& other) noexcept;
  DirectoryListing& operator=(DirectoryListing&&) = delete;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  bool next(DirectoryEntry& entry) noexcept;

  // Once next() has said false: whether the listing ended because the memory ran out,
  // rather than at its last entry (or at an error that makes the rest unreadable).
  Status ended() const noexcept;

 private:
  struct State;  // the Win32 find data, kept out of this header
  DirectoryListing(UniqueFind find, State* state) noexcept;

  UniqueFind find_;
  State* state_;
};

}  // namespace piecefile::fs
