#pragma once
#include <cstddef>
#include <string>

#include "fs/handle.h"

namespace piecefile::fs {

// An output under construction: a uniquely named temporary file in the destination
// directory that becomes the real file only through commit(). Until then the final
// name is never touched, and if the object dies uncommitted its file is removed.
// The temporary names ("pf<thread>_<n>.tmp") can never be read as piece names.
class TempOutput {
 public:
  // Throws EFCreateError when no file can be made in the directory.
  explicit TempOutput(const std::string& directory);
  ~TempOutput();
  TempOutput(const TempOutput&) = delete;
  TempOutput& operator=(const TempOutput&) = delete;

  // Writes every byte or throws EWriteError (a full disk shows as a short write).
  void write(const void* data, std::size_t length);

  // Closes the file and renames it to finalPath, replacing a file of that name.
  // With durable set, the bytes reach the disk before the rename, for callers that
  // delete the inputs next. Throws EWriteError when the bytes may not all be stored,
  // EFCreateError when the file cannot be put in place.
  void commit(const std::string& finalPath, bool durable);

 private:
  std::string path_;
  UniqueFile file_;
  bool committed_ = false;
};

}  // namespace piecefile::fs
