#pragma once
// piecetool's commands, each in a file of its own over the floors below: each returns the
// exit status (text/usage.h). operands: the command line's operands, the command first.
#include <string>
#include <vector>

#include "text/options.h"

namespace piecetool {

int divide(const std::vector<std::wstring>& operands, const Options& options);
int assemble(const std::vector<std::wstring>& operands, const Options& options);
int check(const std::vector<std::wstring>& operands, const Options& options);
int repair(const std::vector<std::wstring>& operands, const Options& options);
// -V: piecetool's version, and that of the piecefile.dll beside it.
int version();

}  // namespace piecetool
