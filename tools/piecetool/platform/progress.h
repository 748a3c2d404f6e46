#pragma once
// One status line on standard error while a long call runs: bytes done of bytes to do,
// percent and rate, rewritten in place. Shown only on a console, once the call has run
// for the delay (about two seconds, so that quick work stays quiet), and cleared when it
// ends.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace piecefile_tools {
class ImportPatch;
}

namespace piecetool {

class Progress {
 public:
  static constexpr DWORD kDefaultDelayMs = 2000;

  // library: the loaded piecefile.dll (or null: piecetool works alone); total: the bytes the call will write, and those
  // piecetool will read to check them. Nothing is shown unless enabled and standard error
  // is a console.
  Progress(HMODULE library, std::uint64_t total, bool enabled, DWORD delayMs);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Runs the work on a thread of its own and shows the status line meanwhile.
  const char* run(const char* (*work)(void* context), void* context);

  // Bytes of the work that piecetool does itself (reading files to check them).
  static void count(std::uint64_t bytes);

 private:
  void show(std::uint64_t done, double seconds);
  void clear();

  std::uint64_t total_;
  bool enabled_;
  DWORD delayMs_;
  std::unique_ptr<piecefile_tools::ImportPatch> counter_;
  std::size_t shownLength_ = 0;
};

}  // namespace piecetool
