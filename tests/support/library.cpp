/*
 * Loads piecefile.dll from the test program's own folder, resolves its two entry points and wraps
 * them in calls that take and return std::string. Construction throws if the library or an export
 * is missing, so a Library that exists can be called. Tests share the one instance that library()
 * gives.
 */
#include "support/library.h"

#include <stdexcept>

namespace testing_support {

std::wstring Library::besideProgram(const std::wstring& name) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size()));
    if (length == 0) throw std::runtime_error("the test program cannot name itself");
    // A path that did not fit returns the full buffer size, so only a smaller length is a complete
    // path.
    if (length < self.size()) {
      self.resize(length);
      break;
    }
    self.resize(self.size() * 2);  // cut short: a folder deeper than MAX_PATH
  }
  // The separator is kept; without one, npos + 1 wraps to 0 and the bare name is returned.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

Library::Library() : module_(LoadLibraryW(besideProgram(L"piecefile.dll").c_str())) {
  if (module_ == nullptr) throw std::runtime_error("cannot load piecefile.dll");
  divide_ = reinterpret_cast<piecefile_divide_fn>(reinterpret_cast<void*>(GetProcAddress(module_, "_DIVIDEFILE")));
  assemble_ =
      reinterpret_cast<piecefile_assemble_fn>(reinterpret_cast<void*>(GetProcAddress(module_, "_ASSEMBLEFILE")));
  if (divide_ == nullptr || assemble_ == nullptr) throw std::runtime_error("piecefile.dll lacks an export");
}

Library::~Library() { FreeLibrary(module_); }

std::string Library::divide(const std::string& source, const std::string& destination, std::int32_t pieceSize,
                            std::int32_t deleteSources) const {
  const char* result = divide_(source.c_str(), destination.c_str(), pieceSize, deleteSources);
  // Must come before the return, which builds a std::string and may not be given a null pointer.
  if (result == nullptr) throw std::runtime_error("DIVIDEFILE returned NULL");
  return result;
}

std::string Library::assemble(const std::string& source, const std::string& destination,
                              std::int32_t deleteSources) const {
  const char* result = assemble_(source.c_str(), destination.c_str(), deleteSources);
  if (result == nullptr) throw std::runtime_error("ASSEMBLEFILE returned NULL");
  return result;
}

}  // namespace testing_support

namespace testing_support {
const Library& library() {
  // Loaded at the first call, not at program start; if loading throws, the next call tries again.
  static const Library loaded;
  return loaded;
}
}  // namespace testing_support
