#pragma once
// The one copy routine of both operations: bytes go from an input to an output through
// a single buffer of fixed size, so memory does not grow with a piece.
#include <cstddef>
#include <cstdint>

#include "base/failure.h"
#include "fs/held_input.h"
#include "fs/temp_output.h"

namespace piecefile {

class CopyBuffer {
 public:
  // Large enough that a copy runs at the disk's pace, small enough for any 32-bit host.
  static constexpr std::size_t kSize = std::size_t{1} << 20;

  static Result<CopyBuffer> make() noexcept;
  ~CopyBuffer();
  CopyBuffer(CopyBuffer&& other) noexcept;
  CopyBuffer& operator=(CopyBuffer&&) = delete;
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;

  char* data() noexcept { return data_; }

 private:
  explicit CopyBuffer(char* data) noexcept : data_(data) {}
  char* data_;
};

// Copies the next length bytes of from to the end of to.
Status copyBytes(fs::HeldInput& from, fs::TempOutput& to, std::uint64_t length, CopyBuffer& buffer) noexcept;

}  // namespace piecefile
