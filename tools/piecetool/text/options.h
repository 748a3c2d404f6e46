#pragma once
// piecetool's command line, read as the shell's own tools read theirs: options anywhere
// before "--" and none after it, short options alone or together ("-vq"), and every
// word that is no option an operand.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace piecetool {

struct Options {
  bool deleteInputs = false, verbose = false, quiet = false, progress = false, json = false, checksum = false,
       force = false, help = false, version = false;
  std::uint32_t recovery = 0;  // --recovery PERCENT; 0 when not asked
};

struct CommandLine {
  Options options;
  std::vector<std::wstring> operands;  // the command first
};

// The command line, or in problem why it is none ("unknown option '-x'").
std::optional<CommandLine> readCommandLine(int argc, wchar_t** argv, std::wstring& problem);

}  // namespace piecetool
