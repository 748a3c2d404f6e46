/*
 * Splits the recovery slices into volumes of doubling size that cover the exponents from 0 without
 * gaps, then names them in a second pass, since the digit widths depend on the largest volume.
 */
#include "par2/format/volumes.h"

namespace par2 {

namespace {

std::wstring padded(std::uint32_t value, std::size_t digits) {
  std::wstring text = std::to_wstring(value);
  return std::wstring(digits > text.size() ? digits - text.size() : 0, L'0') + text;
}

}  // namespace

std::wstring indexFileName(const std::wstring& wholeName) { return wholeName + L".par2"; }

std::vector<Volume> volumesFor(const std::wstring& wholeName, std::uint32_t recoverySlices) {
  std::vector<Volume> volumes;
  std::uint32_t largest = 0;
  for (std::uint32_t first = 0, count = 1; first < recoverySlices; first += count, count *= 2) {
    // The last volume takes what is left: 10 slices give 1, 2, 4 and 3, from exponents 0, 1, 3 and
    // 7.
    const std::uint32_t take = count < recoverySlices - first ? count : recoverySlices - first;
    volumes.push_back({first, take, {}});
    if (take > largest) largest = take;
  }
  const std::size_t firstDigits = std::to_wstring(recoverySlices).size(), countDigits = std::to_wstring(largest).size();
  for (Volume& volume : volumes)
    volume.name = wholeName + L".vol" + padded(volume.first, firstDigits) + L"+" + padded(volume.count, countDigits) +
                  L".par2";
  return volumes;
}

// A count of 5 halves to 2, then 1, giving 3 copies; 0 gives 1.
unsigned criticalCopies(std::uint32_t count) {
  unsigned copies = 1;
  while (count > 1) {
    count /= 2;
    ++copies;
  }
  return copies;
}

}  // namespace par2
