#include "fs/open_directory.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

#include "fs/compare.h"
#include "fs/filled_text.h"
#include "fs/object_name.h"

namespace piecefile::fs {

namespace {

// Empty when it cannot be told (under Wine, a path beyond about 260 units).
Result<Text> finalPathOf(RawHandle handle) noexcept {
  return filledText([&](DWORD room, wchar_t* into) {
    return GetFinalPathNameByHandleW(handle, into, room, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

Result<Text> placeOf(RawHandle handle, bool byObjectName) noexcept {
  return byObjectName ? objectNameOf(handle) : finalPathOf(handle);
}

// directory + "\" + name, for a directory that may end in "\" already (a drive root).
Result<Text> inside(TextView directory, TextView name) noexcept {
  const bool separated = !directory.empty() && directory.back() == L'\\';
  return join({directory, separated ? TextView() : TextView(L"\\"), name});
}

bool isValid(RawHandle handle) noexcept { return handle != nullptr && handle != invalidHandle(); }

// A place as a path the listing calls take as it stands: "\\?\X:\..." as it is, Wine's
// "\??\X:\..." so, and Windows' "\Device\..." through \\?\GLOBALROOT. The length of what
// comes before the first component that a listing can look for (the drive, the share or
// the volume), and 0 when there is none.
Result<Text> listable(const Text& place, std::size_t& root) noexcept {
  constexpr TextView kLong = L"\\\\?\\", kNative = L"\\??\\", kDevice = L"\\Device\\";
  Text path;
  bool built = false;
  if (startsWith(place, kLong)) built = path.append(place.view());
  else if (startsWith(place, kNative)) built = path.append(kLong) && path.append(slice(place, kNative.size()));
  else if (startsWith(place, kDevice)) built = path.append(L"\\\\?\\GLOBALROOT") && path.append(place.view());
  else return Text();
  if (!built) return FailureKind::OutOfMemory;
  // Past the prefix: "X:\", "UNC\server\share\", "GLOBALROOT\Device\volume\".
  const TextView view = path.view();
  std::size_t at = kLong.size(), separators = 1;
  if (startsWith(slice(view, at), L"UNC\\")) separators = 3;
  else if (startsWith(slice(view, at), L"GLOBALROOT\\")) separators = 3;
  for (; at < view.size() && separators > 0; ++at)
    if (view[at] == L'\\') --separators;
  root = separators == 0 ? at : 0;
  return path;
}

}  // namespace

Result<bool> listsATwinOf(TextView parent, TextView name) noexcept {
  const TextView core = withoutTrailingDotsAndBlanks(name);
  auto pattern = join({parent, L"\\", core, L"*"});
  if (!pattern) return pattern.status().failure();
  // A listing that fails, or stops before its end, proves nothing: it is taken again, and
  // one that still does not finish counts as a twin. Under Wine a listing of a directory
  // other programs are busy in (a shared temporary folder among the ancestors) fails now
  // and then for an entry that went meanwhile.
  constexpr int kTries = 3;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
      if (lastErrorIsMemory()) return FailureKind::OutOfMemory;
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return false;
      continue;
    }
    bool twin = false;
    do {
      const TextView listed(found.cFileName);
      twin = listed != name && withoutTrailingDotsAndBlanks(listed) == core;
    } while (!twin && FindNextFileW(find, &found));
    const bool finished = twin || GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    if (finished) return twin;
  }
  return true;
}

Result<OpenDirectory> OpenDirectory::open(const Directory& directory) noexcept {
  auto self = Path::of(directory, L"");
  if (!self) return self.status().failure();
  UniqueFile handle;
  if (self->usable() && !self->isDevice()) {
    handle = UniqueFile(CreateFileW(self->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle && lastErrorIsMemory()) return FailureKind::OutOfMemory;
  }
  const RawHandle raw = handle.get();
  return OpenDirectory(std::move(handle), raw);
}

OpenDirectory OpenDirectory::borrowing(RawHandle handle) noexcept { return OpenDirectory(UniqueFile(), handle); }

Status OpenDirectory::tell(Place& place) noexcept {
  auto told = placeOf(handle_, place.byObjectName);
  if (!told) return told.status();
  place.path = std::move(*told);
  return Status();
}

Result<bool> OpenDirectory::hasLookAlikesOnTheWay() noexcept {
  if (lookAlikes_ >= 0) return lookAlikes_ == 1;
  if (!namesLoseTrailingDotsAndBlanks()) {
    lookAlikes_ = 0;
    return false;
  }
  Place& place = final_.path.empty() ? object_ : final_;
  std::size_t root = 0;
  auto path = listable(place.path, root);
  if (!path) return path.status().failure();
  // A place no listing can walk proves nothing either.
  bool alike = path->empty() || root == 0;
  for (std::size_t end = path->size(); !alike && end > root;) {
    std::size_t start = end;
    while (start > root && (*path).view()[start - 1] != L'\\') --start;
    if (start == end) break;  // a final "\": a drive root
    auto found = listsATwinOf(slice(*path, 0, start - 1), slice(*path, start, end - start));
    if (!found) return found.status().failure();
    alike = *found;
    end = start - 1;
  }
  lookAlikes_ = alike ? 1 : 0;
  return alike;
}

Result<Belonging> OpenDirectory::holds(RawHandle entry, TextView name) noexcept {
  if (!isValid(handle_)) return Belonging::CannotTell;
  for (Place* place : {&final_, &object_}) {
    // The directory's place first, the entry's next, the directory's again where they
    // differ: a drive renamed between any two of these looks leaves one pair told alike.
    if (place->path.empty()) {
      const Status told = tell(*place);
      if (!told) return told.failure();
      if (place->path.empty()) continue;
    }
    auto entryPlace = placeOf(entry, place->byObjectName);
    if (!entryPlace) return entryPlace.status().failure();
    if (entryPlace->empty()) continue;
    auto lookAlikes = hasLookAlikesOnTheWay();
    if (!lookAlikes) return lookAlikes.status().failure();
    if (*lookAlikes) return Belonging::CannotTell;
    for (int look = 0; look < 2; ++look) {
      if (look == 1) {
        const Status told = tell(*place);
        if (!told) return told.failure();
        if (place->path.empty()) return Belonging::CannotTell;
      }
      auto expected = inside(place->path, name);
      if (!expected) return expected.status().failure();
      if (expected->view() == entryPlace->view()) return Belonging::Yes;
    }
    return Belonging::No;
  }
  return Belonging::CannotTell;
}

Result<Belonging> OpenDirectory::listsDirectory(RawHandle entry, TextView name) const noexcept {
  if (!isValid(handle_)) return Belonging::CannotTell;
  BY_HANDLE_FILE_INFORMATION held;
  if (!GetFileInformationByHandle(entry, &held)) return Belonging::CannotTell;
  const std::uint64_t index = (std::uint64_t{held.nFileIndexHigh} << 32) | held.nFileIndexLow;
  // A handle of its own for each listing: Wine keeps what a handle listed first, even when
  // the listing is begun again.
  UniqueFile listing(ReOpenFile(handle_, FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_FLAG_BACKUP_SEMANTICS));
  if (!listing) return lastErrorIsMemory() ? Result<Belonging>(FailureKind::OutOfMemory) : Belonging::CannotTell;
  constexpr std::size_t kBufferBytes = 64 * 1024;
  void* buffer = std::malloc(kBufferBytes);
  if (buffer == nullptr) return FailureKind::OutOfMemory;
  Belonging verdict = Belonging::No;
  bool found = false;
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (!found && GetFileInformationByHandleEx(listing.get(), kind, buffer, kBufferBytes)) {
    kind = FileIdBothDirectoryInfo;
    for (auto* at = static_cast<const unsigned char*>(buffer);;) {
      const auto* listed = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      if (TextView(listed->FileName, listed->FileNameLength / sizeof(wchar_t)) == name) {
        found = true;
        const bool plainDirectory = (listed->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                                    FILE_ATTRIBUTE_DIRECTORY;
        verdict = plainDirectory && static_cast<std::uint64_t>(listed->FileId.QuadPart) == index && index != 0
                      ? Belonging::Yes
                      : Belonging::No;
        break;
      }
      if (listed->NextEntryOffset == 0) break;
      at += listed->NextEntryOffset;
    }
  }
  const bool ended = found || GetLastError() == ERROR_NO_MORE_FILES;
  const bool memory = !ended && lastErrorIsMemory();
  std::free(buffer);
  if (memory) return FailureKind::OutOfMemory;
  if (!ended) return Belonging::CannotTell;
  return verdict;
}

}  // namespace piecefile::fs
