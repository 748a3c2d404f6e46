/*
 * Finds, by walking the PE headers of a module mapped in memory, the import slot that holds the
 * address of one named function, and swaps the pointer in it. The constructor keeps the pointer it
 * found and the destructor writes it back, so the module must stay loaded while a patch lives, and
 * patches on the same slot must end in the reverse order of their making.
 */
#include "import_patch.h"

#include <cstring>
#include <stdexcept>

namespace piecefile_tools {

namespace {

void** findSlot(HMODULE module, const std::string& dll, const std::string& function) {
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll.c_str()) != 0) continue;
    // Two parallel tables: this one holds the names and the next the addresses the loader filled
    // in, so both pointers must advance together.
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (function == reinterpret_cast<const char*>(byName->Name)) return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

void write(void** slot, void* value) {
  DWORD old = 0;
  // The page may be read-only, and writing to it then would fault.
  if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) throw std::runtime_error("cannot unprotect an import");
  *slot = value;
  VirtualProtect(slot, sizeof *slot, old, &old);
}

}  // namespace

ImportPatch::ImportPatch(HMODULE module, const std::string& dll, const std::string& function, void* replacement)
    : slot_(findSlot(module, dll, function)) {
  if (slot_ == nullptr) throw std::runtime_error("the module does not import " + dll + "!" + function);
  original_ = *slot_;
  write(slot_, replacement);
}

ImportPatch::~ImportPatch() { write(slot_, original_); }

bool imports(HMODULE module, const std::string& dll, const std::string& function) {
  return findSlot(module, dll, function) != nullptr;
}

}  // namespace piecefile_tools
