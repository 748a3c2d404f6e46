#include "support/library.h"

#include <stdexcept>

namespace testing_support {

std::string Library::besideProgram(const std::string& name) {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, length);
  return path.substr(0, path.find_last_of("\\/") + 1) + name;
}

Library::Library() : module_(LoadLibraryA(besideProgram("piecefile.dll").c_str())) {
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
  static const Library loaded;
  return loaded;
}
}  // namespace testing_support
