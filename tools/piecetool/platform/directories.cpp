/*
 * Turns a directory argument into the path the library uses, and answers what stands at such a
 * path, what it holds and whether two of them are one directory. The other functions take the text
 * libraryDirectory returns; stateOf in particular relies on its final "\". Running out of memory
 * is thrown as std::bad_alloc.
 */
#include "platform/directories.h"

#include <windows.h>

#include <new>

#include "boundary/arguments.h"
#include "common/paths.h"
#include "fs/attributes.h"
#include "fs/listing.h"
#include "fs/path.h"
#include "fs/probe.h"

namespace piecetool {

std::wstring libraryDirectory(const std::string& argument) {
  const std::string_view trimmed = piecefile::trimmedDirectory(argument.c_str());
  if (trimmed.empty()) return std::wstring();
  auto resolver = piecefile::fs::Directory::Resolver::now();
  if (!resolver) throw std::bad_alloc();
  auto directory = piecefile::callDirectory(trimmed, *resolver);
  if (!directory) throw std::bad_alloc();
  return std::wstring(directory->text());
}

namespace {

struct Identity {
  DWORD volume = 0, high = 0, low = 0;
};

// Opened for no access and shared every way, and closed at once: the call that follows
// may create, rename or remove what it likes in the directory.
bool identityOf(const std::wstring& directory, Identity& identity) {
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS; without it every directory
  // would count as unknown and be compared by its text.
  HANDLE handle = CreateFileW(directory.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  if (known) identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
  return known;
}

}  // namespace

bool sameDirectory(const std::wstring& a, const std::wstring& b) {
  Identity first, second;
  if (!identityOf(a, first) || !identityOf(b, second)) return a == b;
  return first.volume == second.volume && first.high == second.high && first.low == second.low;
}

DirectoryState stateOf(const std::wstring& directory) {
  // With its final "\" a name can only be a directory; without it, it may be a file.
  auto asDirectory = piecefile::fs::probe(piecefile_tools::pathIn(directory, L""));
  if (asDirectory && asDirectory->exists && (asDirectory->attributes & piecefile::fs::kDirectory) != 0)
    return DirectoryState::Directory;
  // The search starts before the final "\" to find the one that ends the parent. For "C:\a\b\", 7
  // characters, it starts at 5 and finds 4, so the name is "b" and the parent "C:\a\".
  const std::size_t last = directory.find_last_of(L'\\', directory.size() - 2);
  if (last == std::wstring::npos) return DirectoryState::Missing;
  const std::wstring name = directory.substr(last + 1, directory.size() - last - 2);
  auto asName = piecefile::fs::probe(piecefile_tools::pathIn(directory.substr(0, last + 1), name.c_str()));
  // A probe that fails counts as Missing, the same as a name that is not there.
  return asName && asName->exists ? DirectoryState::NotADirectory : DirectoryState::Missing;
}

std::vector<FileEntry> listDirectory(const std::wstring& directory) {
  auto listing = piecefile::fs::DirectoryListing::open(piecefile_tools::pathIn(directory, L"*"));
  if (!listing) throw std::bad_alloc();
  std::vector<FileEntry> entries;
  piecefile::fs::DirectoryEntry entry;
  while (listing->next(entry)) {
    if (entry.name == L"." || entry.name == L"..") continue;
    // The name is copied into a string of its own because entry is filled anew on each round.
    entries.push_back(
        {std::wstring(entry.name), entry.size, (entry.attributes & piecefile::fs::kDirectory) != 0, entry.lastWrite,
         entry.attributes, entry.times});
  }
  return entries;
}

}  // namespace piecetool
