// The two entry points a host calls, and the load routine.
#include <windows.h>

#include "boundary/guard.h"
#include "boundary/normalise.h"
#include "pieces/assemble.h"
#include "pieces/divide.h"
#include "piecefile.h"

using namespace piecefile;

extern "C" const char* PIECEFILE_CALL DIVIDEFILE(const char* source, const char* destination,
                                                  piecefile_int32 pieceSize, piecefile_int32 deleteSources) {
  return guarded(Operation::Divide, [&] {
    const std::string from = normaliseDirectory(source);
    const std::string to = normaliseDirectory(destination);
    if (from.empty() || to.empty() || pieceSize <= 0) return wrongParametersText(Operation::Divide);
    divide(from, to, pieceSize, deleteSources == 1);
    return successText();
  });
}

extern "C" const char* PIECEFILE_CALL ASSEMBLEFILE(const char* source, const char* destination,
                                                    piecefile_int32 deleteSources) {
  return guarded(Operation::Assemble, [&] {
    const std::string from = normaliseDirectory(source);
    const std::string to = normaliseDirectory(destination);
    if (from.empty() || to.empty()) return wrongParametersText(Operation::Assemble);
    assemble(from, to, deleteSources == 1);
    return successText();
  });
}

// The library starts nothing and keeps nothing: loading and unloading always succeed.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The runtime's own entry point sets up the C and C++ runtime (static objects,
// exceptions) and then calls DllMain, which hands over to the load routine.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return DllEntryPoint(instance, reason, reserved);
}
