#pragma once
// The piecefile.dll beside the tool, loaded and called exactly as any host does.
#include <windows.h>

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

}  // namespace piecetool
