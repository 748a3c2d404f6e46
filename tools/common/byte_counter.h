#pragma once
#include <cstdint>

namespace piecefile_tools {

// Told of the bytes as they are read, for a status line.
using ByteCounter = void (*)(std::uint64_t bytes);

}  // namespace piecefile_tools
