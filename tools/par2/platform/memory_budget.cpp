#include "par2/platform/memory_budget.h"

#include <windows.h>

#include <algorithm>

namespace par2 {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// Below this the passes multiply, whatever the machine.
constexpr std::uint64_t kLeast = 96 * kMiB;
// A 32-bit process has 2 GiB of addresses; the batches, the program and the heap's
// fragments need room beside the slices.
constexpr std::uint64_t kMost32 = 1024 * kMiB;

}  // namespace

std::uint64_t outputBudget() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  std::uint64_t budget = kLeast;
  // A quarter of the machine's memory, and no more than half of what is free now.
  if (GlobalMemoryStatusEx(&status)) budget = std::min(status.ullTotalPhys / 4, status.ullAvailPhys / 2);
  if (sizeof(void*) == 4) budget = std::min(budget, kMost32);
  return std::max(budget, kLeast);
}

}  // namespace par2
