#pragma once
// Directories as piecefile.dll reads them: the tool checks and lists a directory argument
// with the library's own code, so that what it says is what the library will see.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fs/mark.h"

namespace piecetool {

struct FileEntry {
  std::wstring name;
  std::uint64_t size = 0;
  bool isDirectory = false;
  std::uint64_t lastWrite = 0;
  std::uint32_t attributes = 0;  // as the library's listing gives them (fs/attributes.h)
  piecefile::fs::EntryTimes times;  // where the library's mark may be (fs/mark.h)
};

// A directory argument as the library will take it: trimmed, in UTF-16, made absolute
// (as the library makes it when a call starts), ending in "\". Empty when the argument is
// blank.
std::wstring libraryDirectory(const std::string& argument);

// Whether two directories (as libraryDirectory gives them) are one: compared by what they
// are (volume and file id), since one directory has many spellings (letter case, \\?\,
// a link); by their text when either cannot be opened.
bool sameDirectory(const std::wstring& a, const std::wstring& b);

enum class DirectoryState { Directory, Missing, NotADirectory };
DirectoryState stateOf(const std::wstring& directory);

// The entries of a directory ("." and ".." left out), in the order the file system gives
// them; none when it cannot be read.
std::vector<FileEntry> listDirectory(const std::wstring& directory);

}  // namespace piecetool
