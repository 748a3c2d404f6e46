/*
 * Derives slice sizes and slice counts in integer arithmetic that rounds up, so a partly filled
 * slice counts as a whole one; it keeps no state.
 */
#include "par2/format/slicing.h"

#include <algorithm>

namespace par2 {

namespace {

std::uint64_t roundUpToFour(std::uint64_t value) { return (value + 3) / 4 * 4; }

}  // namespace

std::uint64_t sliceSizeFor(std::uint64_t pieceSize, std::uint32_t pieceCount) {
  const std::uint64_t perPiece = (kSlicesWanted + pieceCount - 1) / std::max<std::uint32_t>(pieceCount, 1);
  const std::uint64_t even = roundUpToFour((pieceSize + perPiece - 1) / perPiece);
  // A 1000-byte piece gives 1000 here, not 4096, and so stays one slice.
  return std::max(even, std::min(kSmallestSlice, roundUpToFour(pieceSize)));
}

// Written so that no length, however large, wraps around.
std::uint64_t slicesIn(std::uint64_t length, std::uint64_t sliceSize) {
  return length / sliceSize + (length % sliceSize != 0 ? 1 : 0);
}

std::uint32_t recoverySlicesFor(std::uint32_t percent, std::uint64_t inputSlices, std::uint64_t slicesOfPiece) {
  const std::uint64_t asked = (inputSlices * percent + 99) / 100;
  // The cap comes last, so it wins over slicesOfPiece too.
  return static_cast<std::uint32_t>(std::min(inputSlices, std::max(asked, slicesOfPiece)));
}

}  // namespace par2
