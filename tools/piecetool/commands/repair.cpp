// piecetool repair DIRECTORY: every set there that its recovery data can mend, rebuilt in
// place; what cannot be mended is named and left as it was. No DLL is needed.
#include "commands/commands.h"
#include "commands/operands.h"
#include "platform/output.h"
#include "proofs/recovery/repairs.h"
#include "text/usage.h"

namespace piecetool {

int repair(const std::vector<std::wstring>& operands, const Options& options) {
  if (operands.size() != 2) return usage(L"repair takes DIRECTORY");
  if (options.json || options.checksum || options.force || options.deleteInputs || options.recovery > 0)
    return usage(L"repair takes no --json, --checksum, --force, --delete or --recovery");
  std::wstring directory, problem;
  if (!existingDirectory(operands[1], directory, problem)) {
    say(problem);
    return kUsage;
  }
  std::vector<std::wstring> problems;
  runRepairs(directory, false, options, nullptr, problems);
  return problems.empty() ? kOk : kFailed;
}

}  // namespace piecetool
