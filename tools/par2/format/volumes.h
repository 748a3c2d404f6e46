#pragma once
// The files of a recovery set as par2cmdline lays them out, so that a user sees the
// names every PAR2 client shows: NAME.par2 with the checksums alone, and volumes
// NAME.volXX+YY.par2 holding YY recovery slices from exponent XX on, of 1, 2, 4, 8, ...
// slices, so that a few small volumes mend a little damage and the large ones a lost piece.
#include <cstdint>
#include <string>
#include <vector>

namespace par2 {

struct Volume {
  std::uint32_t first = 0, count = 0;
  std::wstring name;
};

std::wstring indexFileName(const std::wstring& wholeName);
std::vector<Volume> volumesFor(const std::wstring& wholeName, std::uint32_t recoverySlices);

// How often a volume of count slices repeats the checksum packets: log2(count) + 1, as
// par2cmdline does, so that one damaged copy leaves others.
unsigned criticalCopies(std::uint32_t count);

}  // namespace par2
