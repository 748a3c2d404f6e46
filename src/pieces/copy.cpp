/*
 * Carries bytes from a held input to a temporary output in chunks, through one heap buffer that
 * CopyBuffer owns and frees.
 */
#include "pieces/copy.h"

#include <cstdlib>
#include <utility>

namespace piecefile {

Result<CopyBuffer> CopyBuffer::make() noexcept {
  auto* data = static_cast<char*>(std::malloc(kSize));
  if (data == nullptr) return FailureKind::OutOfMemory;
  return CopyBuffer(data);
}

CopyBuffer::~CopyBuffer() { std::free(data_); }

// The source is left holding null, so its destructor frees nothing and the block is freed once.
CopyBuffer::CopyBuffer(CopyBuffer&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}

Status copyBytes(fs::HeldInput& from, fs::TempOutput& to, std::uint64_t length, CopyBuffer& buffer) noexcept {
  while (length > 0) {
    // A length of 2.5 MiB goes as 1 MiB, 1 MiB and 512 KiB.
    const std::size_t chunk = length < CopyBuffer::kSize ? static_cast<std::size_t>(length) : CopyBuffer::kSize;
    const Status read = from.read(buffer.data(), chunk);
    if (!read) return read;
    const Status written = to.write(buffer.data(), chunk);
    if (!written) return written;
    length -= chunk;
  }
  return Status();
}

}  // namespace piecefile
