#include "commands/operands.h"

#include "platform/arguments.h"
#include "platform/directories.h"
#include "platform/output.h"
#include "text/usage.h"

namespace piecetool {

int usage(const std::wstring& problem) {
  say(problem);
  write(Stream::Err, L"Try 'piecetool --help'.\n");
  return kUsage;
}

bool ansiArgument(const std::wstring& argument, const wchar_t* role, std::string& ansi, std::wstring& problem) {
  auto exact = toAnsiExactly(argument);
  if (exact) {
    ansi = std::move(*exact);
    return true;
  }
  problem = std::wstring(role) + L" '" + argument + L"' has characters that code page " +
            std::to_wstring(ansiCodePage()) + L", the one the library reads, cannot hold; nothing was done";
  return false;
}

bool checkDirectory(const std::wstring& argument, const std::wstring& directory, const wchar_t* role,
                    bool mayBeMissing, std::wstring& problem) {
  const DirectoryState state = directory.empty() ? DirectoryState::Missing : stateOf(directory);
  if (state == DirectoryState::Directory || (state == DirectoryState::Missing && mayBeMissing)) return true;
  problem = std::wstring(role) + L" '" + argument +
            (state == DirectoryState::Missing ? L"' does not exist" : L"' is not a directory");
  return false;
}

bool existingDirectory(const std::wstring& argument, std::wstring& directory, std::wstring& problem) {
  std::string ansi;
  if (!ansiArgument(argument, L"DIRECTORY", ansi, problem)) return false;
  directory = libraryDirectory(ansi);
  return checkDirectory(argument, directory, L"DIRECTORY", false, problem);
}

}  // namespace piecetool
