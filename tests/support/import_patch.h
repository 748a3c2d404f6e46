#pragma once
// Replaces, for as long as the patch lives, one function a loaded module imports from a
// DLL: the module's own import table entry is pointed elsewhere, so only that module's
// calls are affected. Tests use it to make the library's allocations fail on purpose and
// to count the Win32 calls it makes.
#include <windows.h>

#include <string>

namespace testing_support {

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

}  // namespace testing_support
