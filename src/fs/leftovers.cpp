#include "fs/leftovers.h"

#include <windows.h>

#include <cstdlib>

#include "base/list.h"
#include "fs/attributes.h"
#include "fs/handle.h"
#include "fs/mark.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

namespace {

// Opened for deletion with no sharing: this fails while anybody else holds the entry, and
// while it is open nobody else can open it (a call that is making it tries another name).
UniqueFile takeOver(const Path& path, bool isDirectory) noexcept {
  const DWORD access = DELETE | FILE_READ_ATTRIBUTES | (isDirectory ? FILE_LIST_DIRECTORY | SYNCHRONIZE : 0);
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | (isDirectory ? FILE_FLAG_BACKUP_SEMANTICS : 0);
  return UniqueFile(CreateFileW(path.c_str(), access, 0, nullptr, OPEN_EXISTING, flags, nullptr));
}

bool deleteThrough(UniqueFile& file) noexcept {
  const bool marked = markForDeletion(file.get());
  return file.reset() && marked;
}

// Whether the entry held by handle is directory's entry name as the listing showed it: the
// same kind, no link, marked where a mark is asked for, and told to be that entry: a file by
// where it is, a directory by the directory's listing of its file index (Wine lists a link
// to a directory as one). Under Wine a link is opened as what it points at, and the open of
// a name that has just gone may fall back to another letter case; either is told apart. A
// look that fails proves nothing.
Result<bool> isTheListedEntry(RawHandle handle, OpenDirectory& directory, TextView name, bool isDirectory,
                              bool marked) noexcept {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  if ((basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  if (((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != isDirectory) return false;
  if (marked && !carriesOurMarkNow(handle)) return false;
  auto told = isDirectory ? directory.listsDirectory(handle, name) : directory.holds(handle, name);
  if (!told) return told.status().failure();
  return *told == Belonging::Yes;
}

bool isDotEntry(TextView name) noexcept { return name == L"." || name == L".."; }

// Some file systems list nothing at all for an empty directory, not even "." and "..".
bool endsTheListing(DWORD error, bool first) noexcept {
  return error == ERROR_NO_MORE_FILES || (first && error == ERROR_FILE_NOT_FOUND);
}

// The names in the directory held by handle, read through that handle (any other listing
// would have to open it again, which its holding forbids). False when anything in it is
// not a temporary file of ours (a directory, a link, another name), or it cannot be read.
Result<bool> onlyTemporaryFiles(RawHandle handle, List<Text>& names) noexcept {
  constexpr std::size_t kBufferBytes = 16 * 1024;
  void* buffer = std::malloc(kBufferBytes);
  if (buffer == nullptr) return FailureKind::OutOfMemory;
  bool ours = true;
  bool first = true;
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (ours && GetFileInformationByHandleEx(handle, kind, buffer, kBufferBytes)) {
    kind = FileIdBothDirectoryInfo;
    first = false;
    for (auto* at = static_cast<const unsigned char*>(buffer);;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      const TextView name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (!isDotEntry(name)) {
        if ((entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            !isTemporaryName(name))
          ours = false;
        Text copy;
        if (ours && (!copy.append(name) || !names.push(std::move(copy)))) {
          std::free(buffer);
          return FailureKind::OutOfMemory;
        }
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const bool ended = endsTheListing(GetLastError(), first);
  std::free(buffer);
  return ours && ended;
}

// The temporary files in a scratch directory held as held (at path), each taken over and
// proven to be the file listed; nothing is deleted yet, so that the directory is emptied
// only when all of them can go. False when one cannot.
Result<bool> takeOverContents(RawHandle held, const Path& path, List<UniqueFile>& files) noexcept {
  List<Text> names;
  auto ours = onlyTemporaryFiles(held, names);
  if (!ours || !*ours) return ours;
  auto scratch = Directory::verbatim(path.text());
  if (!scratch) return scratch.status().failure();
  if (!files.reserve(names.size())) return FailureKind::OutOfMemory;
  OpenDirectory inside = OpenDirectory::borrowing(held);
  for (const Text& name : names) {
    auto filePath = Path::of(*scratch, name);
    if (!filePath) return filePath.status().failure();
    UniqueFile file = takeOver(*filePath, false);
    if (!file) return false;  // held after all: it stays
    // Ours by where they are: temporaries in a scratch directory carry no mark of their own.
    auto proven = isTheListedEntry(file.get(), inside, name, false, false);
    if (!proven || !*proven) return proven;
    (void)files.push(std::move(file));
  }
  return true;
}

}  // namespace

bool isLeftoverName(TextView name, bool isDirectory) noexcept {
  return isTemporaryName(name, isDirectory ? TemporaryNames::Kind::ScratchDirectory : TemporaryNames::Kind::File);
}

bool mayBeLeftover(const DirectoryEntry& entry) noexcept {
  return carriesOurMark(entry.attributes, entry.times) && (entry.attributes & kReparsePoint) == 0 &&
         isLeftoverName(entry.name, (entry.attributes & kDirectory) != 0);
}

Status Reclaimer::reclaim(const DirectoryEntry& entry) noexcept {
  if (!mayBeLeftover(entry)) return Status();
  const bool isDirectory = (entry.attributes & kDirectory) != 0;
  auto path = Path::of(*directory_, entry.name);
  if (!path) return path.status();
  if (!path->usable() || path->isDevice()) return Status();

  UniqueFile held = takeOver(*path, isDirectory);
  if (!held) return Status();
  auto proven = isTheListedEntry(held.get(), *open_, entry.name, isDirectory, true);
  if (!proven) return proven.status();
  if (!*proven) return Status();
  if (isDirectory) {
    List<UniqueFile> files;
    auto emptied = takeOverContents(held.get(), *path, files);
    if (!emptied) return emptied.status();
    if (!*emptied) return Status();
    for (UniqueFile& file : files)
      if (!deleteThrough(file)) return Status();  // the directory stays for a later call
  }
  (void)deleteThrough(held);
  return Status();
}

bool leftoverInUse(const Directory& directory, TextView name, bool isDirectory) noexcept {
  auto path = Path::of(directory, name);
  if (!path || !path->usable()) return false;
  UniqueFile entry = takeOver(*path, isDirectory);
  return !entry && GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace piecefile::fs
