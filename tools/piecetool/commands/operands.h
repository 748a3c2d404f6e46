#pragma once
// The operands of a command as the library will take them, and the usage errors of the
// command line: one line for the problem and one for the hint, as the shell's own tools
// say them, with exit status 2.
#include <string>

namespace piecetool {

// Says problem and where help is; returns kUsage.
int usage(const std::wstring& problem);

// A directory argument as the DLL's 8-bit text. A name the code page cannot hold is
// refused: converted anyway it could name another directory (Ωmega as Omega), which the
// call would then cut or delete.
bool ansiArgument(const std::wstring& argument, const wchar_t* role, std::string& ansi, std::wstring& problem);

// A directory the library would read as nothing (a SOURCE that is missing or a file) or
// fail on (a DESTINATION that is a file) is said here, before the library is called.
bool checkDirectory(const std::wstring& argument, const std::wstring& directory, const wchar_t* role,
                    bool mayBeMissing, std::wstring& problem);

// The DIRECTORY of check and repair, as the library reads it: one the code page holds, and
// that exists.
bool existingDirectory(const std::wstring& argument, std::wstring& directory, std::wstring& problem);

}  // namespace piecetool
