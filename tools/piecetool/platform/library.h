#pragma once
// The piecefile.dll beside the tool, loaded and called exactly as any host does.
#include <windows.h>

#include <optional>
#include <string>

#include "piecefile.h"

namespace piecetool {

struct Library {
  HMODULE module = nullptr;
  piecefile_divide_fn divide = nullptr;
  piecefile_assemble_fn assemble = nullptr;
};

// The library, or an explanation of why it cannot be had ("cannot load ...").
bool loadLibrary(Library& library, std::wstring& problem);

// piecefile.dll beside the tool, loaded; null with why in words when it cannot be.
HMODULE loadBesideSelf(std::wstring& why);

// A loaded module's version, "1.0.0", from its version resource; nothing without one.
std::optional<std::wstring> versionOf(HMODULE module);

}  // namespace piecetool
