#pragma once
// The built piecefile.dll, loaded and called exactly as a third-party host does:
// LoadLibrary, then GetProcAddress by the exported names.
#include <windows.h>

#include <cstdint>
#include <string>

#include "piecefile.h"

namespace testing_support {

class Library {
 public:
  Library();  // loads the piecefile.dll beside the test program
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  piecefile_divide_fn divideFile() const { return divide_; }
  piecefile_assemble_fn assembleFile() const { return assemble_; }
  HMODULE module() const { return module_; }

  // The calls with std::string arguments; the result text copied out.
  std::string divide(const std::string& source, const std::string& destination, std::int32_t pieceSize,
                     std::int32_t deleteSources = 0) const;
  std::string assemble(const std::string& source, const std::string& destination,
                       std::int32_t deleteSources = 0) const;

  // The full path of a file beside the test program. Wide, because the test bundle may be
  // unzipped into a folder whose name the ANSI code page cannot spell.
  static std::wstring besideProgram(const std::wstring& name);

 private:
  HMODULE module_;
  piecefile_divide_fn divide_;
  piecefile_assemble_fn assemble_;
};

}  // namespace testing_support

namespace testing_support {
// One loaded library for the whole test program.
const Library& library();
}  // namespace testing_support
