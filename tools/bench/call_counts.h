#pragma once
// Counts the file-system calls a loaded piecefile.dll makes, by pointing its imports of
// them at counting wrappers. Works with any build of the DLL, whichever of the calls
// (ANSI or wide) it imports.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace piecefile_tools {

struct CallCount {
  std::string function;
  long calls;
  bool moveBytes;  // ReadFile and WriteFile move the bytes; the rest are metadata round trips
};

class CallCounter {
 public:
  explicit CallCounter(HMODULE library);  // counts from now on
  ~CallCounter();
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;

  // The functions called at least once, with their counts.
  std::vector<CallCount> counts() const;

 private:
  struct Patches;
  std::unique_ptr<Patches> patches_;
};

}  // namespace piecefile_tools
