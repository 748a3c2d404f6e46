#pragma once
// Replaces, for as long as the patch lives, one function a loaded module imports from a
// DLL: the module's own import table entry is pointed elsewhere, so only that module's
// calls are affected. The tests make the library's allocations fail with it; the
// benchmark counts the library's file-system calls.
#include <windows.h>

#include <string>

namespace piecefile_tools {

class ImportPatch {
 public:
  // Throws when the module does not import function from dll.
  ImportPatch(HMODULE module, const std::string& dll, const std::string& function, void* replacement);
  ~ImportPatch();
  ImportPatch(const ImportPatch&) = delete;
  ImportPatch& operator=(const ImportPatch&) = delete;

  void* original() const { return original_; }

 private:
  void** slot_;
  void* original_;
};

// Whether module imports function from dll.
bool imports(HMODULE module, const std::string& dll, const std::string& function);

}  // namespace piecefile_tools
