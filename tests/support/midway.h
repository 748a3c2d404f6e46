#pragma once
// Doing something to the files of a call while the call runs.
#include <functional>
#include <string>

namespace testing_support {

// Runs call on a thread of its own; once midway() says the call is under way, runs
// meddle() on this thread. Says whether meddle() was over while the call was still
// running, so that what it did (and saw) happened mid-call.
bool meddleMidway(const std::function<void()>& call, const std::function<bool()>& midway,
                  const std::function<void()>& meddle);

// Size of the first file in directory whose name matches pattern, or -1 when none does.
long long sizeOfMatch(const std::string& directory, const std::string& pattern);

// Size of the output a call is writing into directory, in its scratch directory there
// (pf*.tmp\pf*.tmp), or -1 when there is none.
long long temporaryOutputSize(const std::string& directory);

}  // namespace testing_support
