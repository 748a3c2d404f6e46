#pragma once
// The one copy routine of both operations: bytes go from an input to an output
// through a single buffer of fixed size, so memory does not grow with a piece.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fs/failures.h"
#include "fs/file_ops.h"
#include "fs/input_file.h"
#include "fs/temp_output.h"

namespace piecefile {

// Large enough that a copy runs at the disk's pace, small enough for any 32-bit host.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

class CopyBuffer {
 public:
  CopyBuffer() : data_(new char[kCopyBufferSize]) {}
  char* data() { return data_.get(); }
  static constexpr std::size_t size() { return kCopyBufferSize; }

 private:
  std::unique_ptr<char[]> data_;
};

// Copies the next length bytes of from to the end of to.
void copyBytes(fs::InputFile& from, fs::TempOutput& to, std::uint64_t length, CopyBuffer& buffer);

// Writes directory + name as a whole or not at all: fill(output) writes the bytes into
// a temporary file that replaces the named file only once it is complete. A read-only,
// hidden or system file of that name is never replaced (EFCreateError).
template <typename Fill>
void writeWholeFile(const std::string& directory, const std::string& name, bool durable, Fill&& fill) {
  const std::string path = directory + name;
  if (fs::isProtected(path)) throw EFCreateError();
  fs::TempOutput output(directory);
  fill(output);
  output.commit(path, durable);
}

}  // namespace piecefile
