#pragma once
// How this library cuts a file's pieces into slices, and how many recovery slices a
// percentage asks for.
//
// About 2000 slices for the whole file, as par2cmdline makes by default: damage spread
// over many pieces (a byte changed here and there) costs one slice each, so the finer the
// slices, the more such damage one set can mend; the arithmetic costs the data's size
// times the recovery slices, so finer slices also cost more time. Slices never span two
// pieces, so every piece gets the same whole number of them (ceil(2000 / pieces)) and
// the slice size is the piece size divided by that, rounded up to a multiple of 4. No
// slice is smaller than 4 KiB (unless the piece is): a smaller one adds checksums
// without mending more.
#include <cstdint>

namespace par2 {

constexpr std::uint32_t kSlicesWanted = 2000;
constexpr std::uint64_t kSmallestSlice = 4096;

// pieceSize: the size of the pieces but the last (the largest).
std::uint64_t sliceSizeFor(std::uint64_t pieceSize, std::uint32_t pieceCount);

// The slices of a file of length bytes.
std::uint64_t slicesIn(std::uint64_t length, std::uint64_t sliceSize);

// percent of the input slices, rounded up, and never fewer than the slices of one whole
// piece (sliceOfPiece), so that any one piece lost can be rebuilt; never more than there
// are input slices.
std::uint32_t recoverySlicesFor(std::uint32_t percent, std::uint64_t inputSlices, std::uint64_t slicesOfPiece);

}  // namespace par2
