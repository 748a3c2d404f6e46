/*
 * Detects Wine by looking up a Wine-only export in the loaded ntdll.dll.
 */
#include "support/platform.h"

#include <windows.h>

namespace testing_support {

bool underWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace testing_support
