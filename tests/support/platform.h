#pragma once
// Where a test program runs: under Wine on Linux, or on Windows itself. Tests that need
// the Linux side of a Wine machine ask this at run time and skip, with the reason, on
// Windows.

namespace testing_support {

// True under Wine (its ntdll.dll exports wine_get_version; Windows' does not).
bool underWine();

}  // namespace testing_support
