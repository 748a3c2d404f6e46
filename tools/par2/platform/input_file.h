#pragma once
// A file read at any offset, held with read sharing only while it is open: others may
// read it, nobody may change, rename or delete it meanwhile, so the bytes that make or
// use recovery data stay the bytes that were checked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fs/handle.h"
#include "fs/path.h"
#include "par2/format/reader_seam.h"

namespace par2 {

class InputFile : public ByteSource {
 public:
  // Nothing when it cannot be opened (why in words) or is no disk file.
  static std::optional<InputFile> open(const piecefile::fs::Path& path, std::wstring& why);

  std::uint64_t size() const override { return size_; }
  // Up to length bytes from offset; fewer only where the file ends. Throws a
  // std::runtime_error, naming the file, when the read fails.
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t length) const override;
  // Exactly length bytes, or false.
  bool readExactly(std::uint64_t offset, void* buffer, std::size_t length) const {
    return readAt(offset, buffer, length) == length;
  }

 private:
  InputFile(piecefile::fs::UniqueFile file, std::uint64_t size, std::wstring name)
      : file_(std::move(file)), size_(size), name_(std::move(name)) {}
  piecefile::fs::UniqueFile file_;
  std::uint64_t size_ = 0;
  std::wstring name_;
};

}  // namespace par2
