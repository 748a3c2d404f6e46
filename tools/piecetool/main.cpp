// piecetool: DIVIDEFILE and ASSEMBLEFILE from a shell or a batch file, a check of the
// sets of pieces in a directory, and their repair. This file only reads the command line
// and hands it to the command (commands/); the floors below are text/, platform/, sets/,
// outcome/ and proofs/, each using only those below it.
#include <windows.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/operands.h"
#include "common/error_words.h"
#include "platform/output.h"
#include "text/options.h"
#include "text/usage.h"

namespace piecetool {
namespace {

int runCommandLine(int argc, wchar_t** argv) {
  std::wstring problem;
  const auto line = readCommandLine(argc, argv, problem);
  if (!line) return usage(problem);
  const Options& options = line->options;
  const std::vector<std::wstring>& operands = line->operands;
  if (options.help) {
    write(Stream::Out, helpText());
    return kOk;
  }
  if (options.version) return version();
  if (operands.empty()) return usage(L"no command: divide, assemble, check or repair");
  const std::wstring& command = operands[0];
  if (command == L"check") return check(operands, options);
  if (command == L"repair") return repair(operands, options);
  if (command != L"divide" && command != L"assemble") return usage(L"unknown command '" + command + L"'");
  if (options.json) return usage(L"--json belongs to check");
  if (options.checksum && command != L"divide") return usage(L"--checksum belongs to divide");
  if (options.recovery > 0 && command != L"divide") return usage(L"--recovery belongs to divide");
  if (options.force && command != L"assemble") return usage(L"--force belongs to assemble");
  return command == L"divide" ? divide(operands, options) : assemble(operands, options);
}

}  // namespace
}  // namespace piecetool

// wmain: the command line in UTF-16, as typed. The C runtime's 8-bit argv would already
// have mapped names outside the code page to look-alikes. Nothing is thrown past it: a
// failure nobody expected (the memory running out) is said, with exit status 1, and never
// taken for a DLL that cannot be loaded.
extern "C" int wmain(int argc, wchar_t** argv) {
  using namespace piecetool;
  std::wstring why;
  try {
    return runCommandLine(argc, argv);
  } catch (const std::exception& failure) {
    try {
      why = piecefile_tools::exceptionWords(failure);
    } catch (...) {
    }
  } catch (...) {
  }
  try {
    say(L"stopped: " + (why.empty() ? std::wstring(L"an unexpected failure") : why) +
        L"; what was not finished is left as it was");
  } catch (...) {
    // No memory even for the message: said without building a text.
    static const char kStopped[] = "piecetool: stopped: the memory ran out\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), kStopped, sizeof kStopped - 1, &written, nullptr);
  }
  return kFailed;
}
