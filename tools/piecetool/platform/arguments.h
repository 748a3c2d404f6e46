#pragma once
// The command line as typed: piecetool reads it in UTF-16 and makes each directory
// argument the 8-bit text of the DLL's arguments itself, so that no name is ever mapped
// to a look-alike ("best fit": Ωmega read as Omega) on the way.
#include <optional>
#include <string>

namespace piecetool {

// The text in the code page of the ANSI file calls, exactly: nothing when that code page
// cannot hold it (or it is not valid UTF-16). With the tool's manifest the code page is
// UTF-8 and holds every name.
std::optional<std::string> toAnsiExactly(const std::wstring& text);

// The code page the DLL reads its arguments in, for messages.
unsigned ansiCodePage();

}  // namespace piecetool
