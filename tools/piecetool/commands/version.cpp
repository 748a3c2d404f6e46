// piecetool -V: its own version (the header's, which its version resource carries too),
// and that of the piecefile.dll beside it, read from the DLL's version resource once it
// loads, so that a mismatch shows.
#include "commands/commands.h"
#include "piecefile.h"
#include "platform/library.h"
#include "platform/output.h"
#include "text/usage.h"

namespace piecetool {

int version() {
  std::wstring text = L"piecetool " PIECEFILE_VERSION L"\n";
  std::wstring why;
  const HMODULE module = loadBesideSelf(why);
  const std::optional<std::wstring> dll = module != nullptr ? versionOf(module) : std::nullopt;
  if (module == nullptr)
    text += L"piecefile.dll: cannot be loaded beside piecetool.exe: " + why + L"\n";
  else if (!dll)
    text += L"piecefile.dll: loaded beside piecetool.exe, but it has no version resource\n";
  else
    text += L"piecefile.dll " + *dll + L"\n";
  write(Stream::Out, text);
  return kOk;
}

}  // namespace piecetool
