#pragma once
// Slices that follow each other in a file, read with one call and put in their places in
// a batch: under Wine every read costs tens of microseconds whatever its length, about
// what 256 KiB take to copy, so a batch's slices are not read one by one.
#include <cstddef>
#include <cstdint>

#include "par2/platform/input_file.h"

namespace par2 {

// count slices from offset on, each sliceSize bytes but the last (lastLength), to dst at
// stride bytes from each other (stride >= sliceSize), each zero-padded to the stride.
// False when the file ends before them (what is missing is then zero). Throws as
// InputFile::readAt does. Slices that do not lie in dst as in the file are read with one
// call and moved into place where that costs less than a call each (short slices), and
// read one by one where it does not.
bool readSlices(const InputFile& file, std::uint64_t offset, std::size_t sliceSize, std::size_t count,
                std::size_t lastLength, std::uint8_t* dst, std::size_t stride);

}  // namespace par2
