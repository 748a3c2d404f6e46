#include "pieces/copy.h"

#include <algorithm>

namespace piecefile {

void copyBytes(fs::InputFile& from, fs::TempOutput& to, std::uint64_t length, CopyBuffer& buffer) {
  while (length > 0) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, CopyBuffer::size()));
    from.readExactly(buffer.data(), chunk);
    to.write(buffer.data(), chunk);
    length -= chunk;
  }
}

}  // namespace piecefile
