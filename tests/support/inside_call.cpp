/*
 * Searches the loaded library's import table for the named function.
 */
#include "support/inside_call.h"

namespace testing_support {

bool libraryImports(const char* function) {
  return piecefile_tools::imports(library().module(), "KERNEL32.dll", function);
}

}  // namespace testing_support
