#pragma once
// One status line on standard error while a long call runs: bytes done of bytes to do,
// percent and rate, rewritten in place. Shown only on a console, once the call has run
// for the delay (about two seconds, so that quick work stays quiet), and cleared when it
// ends.
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "directories.h"

namespace piecetool {

class Progress {
 public:
  static constexpr DWORD kDefaultDelayMs = 2000;

  // before: the destination's entries before the call; total: the bytes the call will
  // write into it. Nothing is shown unless enabled and standard error is a console.
  Progress(const std::wstring& destination, const std::vector<FileEntry>& before, std::uint64_t total, bool enabled,
           DWORD delayMs);

  // Runs the call on a thread of its own and shows the status line meanwhile.
  const char* run(const char* (*call)(void* context), void* context);

 private:
  std::uint64_t bytesWritten() const;
  void show(std::uint64_t done, double seconds);
  void clear();

  std::wstring destination_;
  std::uint64_t total_;
  bool enabled_;
  DWORD delayMs_;
  std::map<std::wstring, std::uint64_t> before_;  // the destination's files before the call
  std::size_t shownLength_ = 0;
};

}  // namespace piecetool
