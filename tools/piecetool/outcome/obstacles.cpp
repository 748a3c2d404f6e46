#include "outcome/obstacles.h"

#include <windows.h>

#include "common/error_words.h"
#include "common/paths.h"
#include "fs/attributes.h"
#include "fs/handle.h"
#include "fs/leftovers.h"
#include "fs/probe.h"

namespace piecetool {

namespace {

// The longest name a Windows file system takes in one directory entry.
constexpr std::size_t kMaxNameLength = 255;

// Opened to look only, sharing everything: this fails only where another program holds
// the file with no sharing (or the file cannot be opened at all).
DWORD openError(const piecefile::fs::Path& path) {
  piecefile::fs::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

std::wstring whyNoOutputAt(const std::wstring& directory, const std::wstring& name) {
  const piecefile::fs::Path path = piecefile_tools::pathIn(directory, name);
  if (!path.usable()) return L"Windows cannot make a path of that name";
  if (path.isDevice()) return L"that name is a device's, as nul and con are";
  const std::wstring named(path.name());
  if (named.size() > kMaxNameLength) return L"the name would be longer than 255 characters";
  if (piecefile::fs::isLeftoverName(named, false)) return L"the name is one the library keeps for its temporary files";
  auto there = piecefile::fs::probe(path);
  if (!there) return L"the name cannot be looked up";
  if (!there->exists) return std::wstring();
  if ((there->attributes & piecefile::fs::kDirectory) != 0) return L"a directory has that name";
  if ((there->attributes & piecefile::fs::kReadOnly) != 0) return L"a file of that name is read-only";
  // One the library left with its mark is its own to replace.
  const bool ours = piecefile::fs::carriesOurMark(there->attributes, there->times);
  if ((there->attributes & piecefile::fs::kHidden) != 0 && !ours) return L"a file of that name is hidden";
  if ((there->attributes & piecefile::fs::kSystem) != 0 && !ours) return L"a file of that name is a system file";
  if (openError(path) == ERROR_SHARING_VIOLATION) return L"another program has a file of that name open";
  return std::wstring();
}

std::wstring whyNotUsable(const std::wstring& directory, const std::wstring& name) {
  const piecefile::fs::Path path = piecefile_tools::pathIn(directory, name);
  if (!path.usable() || path.isDevice()) return L"Windows cannot open a file of that name";
  const DWORD error = openError(path);
  return error == ERROR_SUCCESS ? std::wstring() : piecefile_tools::errorWords(error);
}

}  // namespace piecetool
