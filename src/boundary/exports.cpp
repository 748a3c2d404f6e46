// The two entry points a host calls, and the load routine.
#include <windows.h>

#include "boundary/arguments.h"
#include "boundary/guard.h"
#include "pieces/assemble.h"
#include "pieces/divide.h"
#include "piecefile.h"

using namespace piecefile;

extern "C" const char* PIECEFILE_CALL DIVIDEFILE(const char* source, const char* destination,
                                                  piecefile_int32 pieceSize, piecefile_int32 deleteSources) {
  const std::string_view from = trimmedDirectory(source);
  const std::string_view to = trimmedDirectory(destination);
  if (from.empty() || to.empty() || pieceSize <= 0) return wrongParametersText(Operation::Divide);
  return guarded(Operation::Divide, [&]() -> Status {
    // Both directories are made absolute now, once, against one reading of the current
    // directory: a host thread that changes it during the call cannot move any part of
    // the call elsewhere.
    auto resolver = fs::Directory::Resolver::now();
    if (!resolver) return resolver.status();
    auto fromDirectory = callDirectory(from, *resolver);
    if (!fromDirectory) return fromDirectory.status();
    auto toDirectory = callDirectory(to, *resolver);
    if (!toDirectory) return toDirectory.status();
    return divide(*fromDirectory, *toDirectory, pieceSize, deleteSources == 1);
  });
}

extern "C" const char* PIECEFILE_CALL ASSEMBLEFILE(const char* source, const char* destination,
                                                    piecefile_int32 deleteSources) {
  const std::string_view from = trimmedDirectory(source);
  const std::string_view to = trimmedDirectory(destination);
  if (from.empty() || to.empty()) return wrongParametersText(Operation::Assemble);
  return guarded(Operation::Assemble, [&]() -> Status {
    // Both directories are made absolute now, once, against one reading of the current
    // directory: a host thread that changes it during the call cannot move any part of
    // the call elsewhere.
    auto resolver = fs::Directory::Resolver::now();
    if (!resolver) return resolver.status();
    auto fromDirectory = callDirectory(from, *resolver);
    if (!fromDirectory) return fromDirectory.status();
    auto toDirectory = callDirectory(to, *resolver);
    if (!toDirectory) return toDirectory.status();
    return assemble(*fromDirectory, *toDirectory, deleteSources == 1);
  });
}

// The library starts nothing and keeps nothing: loading and unloading always succeed.
extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The runtime's own entry point sets up the C runtime and then calls DllMain, which
// hands over to the load routine.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return DllEntryPoint(instance, reason, reserved);
}
