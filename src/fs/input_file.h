#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "fs/handle.h"

namespace piecefile::fs {

// A file opened for reading with no sharing: while it is held nobody else can open,
// change or delete it, so the bytes read are the bytes that get deleted later.
class InputFile {
 public:
  // Throws EFOpenError when the file cannot be opened or is not a disk file
  // (a device name such as "nul.x" must never be read as an empty file).
  explicit InputFile(const std::string& path);

  // Size at the time of opening.
  std::uint64_t size() const { return size_; }

  // Fills the whole buffer from the current position, or throws EReadError.
  void readExactly(void* buffer, std::size_t length);

  void close() { file_.reset(); }

 private:
  UniqueFile file_;
  std::uint64_t size_ = 0;
};

}  // namespace piecefile::fs
