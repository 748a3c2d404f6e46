#include "fs/open_directory.h"

#include <windows.h>

#include <cstdlib>
#include <utility>

#include "fs/filled_text.h"

namespace piecefile::fs {

namespace {

// Empty when it cannot be told (under Wine, a path beyond about 260 units).
Result<Text> finalPathOf(RawHandle handle) noexcept {
  return filledText([&](DWORD room, wchar_t* into) {
    return GetFinalPathNameByHandleW(handle, into, room, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  });
}

// The path within its volume (no drive, "\" for the root) and the volume's serial number.
// An empty path when either cannot be told.
Status placeOnVolume(RawHandle handle, Text& path, std::uint32_t& volume) noexcept {
  path = Text();
  DWORD serial = 0;
  if (!GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
    return lastErrorIsMemory() ? Status(FailureKind::OutOfMemory) : Status();
  std::size_t room = sizeof(FILE_NAME_INFO) + 1024 * sizeof(wchar_t);
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto* info = static_cast<FILE_NAME_INFO*>(std::malloc(room));
    if (info == nullptr) return FailureKind::OutOfMemory;
    const bool told = GetFileInformationByHandleEx(handle, FileNameInfo, info, static_cast<DWORD>(room)) != 0;
    const DWORD error = GetLastError();
    const std::size_t needed = sizeof(FILE_NAME_INFO) + info->FileNameLength;
    bool kept = true;
    if (told) kept = path.append(TextView(info->FileName, info->FileNameLength / sizeof(wchar_t)));
    std::free(info);
    if (told) {
      if (!kept) return FailureKind::OutOfMemory;
      volume = serial;
      return Status();
    }
    if (error != ERROR_MORE_DATA) return Status();
    room = needed > room ? needed : room * 2;
  }
  return Status();
}

// directory + "\" + name, for a directory that may end in "\" already (a drive root).
Result<Text> inside(TextView directory, TextView name) noexcept {
  const bool separated = !directory.empty() && directory.back() == L'\\';
  return join({directory, separated ? TextView() : TextView(L"\\"), name});
}

}  // namespace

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

Result<Belonging> OpenDirectory::compare(Place& place, bool byVolume, TextView entryPath, std::uint32_t entryVolume,
                                         TextView name) noexcept {
  for (int look = 0; look < 2; ++look) {
    if (!place.told || look == 1) {
      place.told = true;
      if (byVolume) {
        const Status placed = placeOnVolume(handle_, place.path, place.volume);
        if (!placed) return placed.failure();
      } else {
        auto final = finalPathOf(handle_);
        if (!final) return final.status().failure();
        place.path = std::move(*final);
      }
    }
    if (place.path.empty()) return Belonging::CannotTell;
    if (byVolume && place.volume != entryVolume) continue;
    auto expected = inside(place.path, name);
    if (!expected) return expected.status().failure();
    if (expected->view() == entryPath) return Belonging::Yes;
  }
  return Belonging::No;
}

Result<Belonging> OpenDirectory::holds(RawHandle entry, TextView name) noexcept {
  if (handle_ == nullptr || handle_ == invalidHandle()) return Belonging::CannotTell;
  // The directory's place first, the entry's next, the directory's again where they
  // differ: a drive renamed between any two of these looks leaves one pair told alike.
  if (!final_.told) {
    final_.told = true;
    auto final = finalPathOf(handle_);
    if (!final) return final.status().failure();
    final_.path = std::move(*final);
  }
  if (!final_.path.empty()) {
    auto entryFinal = finalPathOf(entry);
    if (!entryFinal) return entryFinal.status().failure();
    if (!entryFinal->empty()) {
      auto verdict = compare(final_, false, *entryFinal, 0, name);
      if (!verdict || *verdict != Belonging::CannotTell) return verdict;
    }
  }
  if (!onVolume_.told) {
    onVolume_.told = true;
    const Status placed = placeOnVolume(handle_, onVolume_.path, onVolume_.volume);
    if (!placed) return placed.failure();
  }
  if (onVolume_.path.empty()) return Belonging::CannotTell;
  Text entryPath;
  std::uint32_t entryVolume = 0;
  const Status placed = placeOnVolume(entry, entryPath, entryVolume);
  if (!placed) return placed.failure();
  if (entryPath.empty()) return Belonging::CannotTell;
  return compare(onVolume_, true, entryPath, entryVolume, name);
}

Result<Belonging> OpenDirectory::listsDirectory(RawHandle entry, TextView name) const noexcept {
  if (handle_ == nullptr || handle_ == invalidHandle()) return Belonging::CannotTell;
  BY_HANDLE_FILE_INFORMATION held;
  if (!GetFileInformationByHandle(entry, &held)) return Belonging::CannotTell;
  const std::uint64_t index = (std::uint64_t{held.nFileIndexHigh} << 32) | held.nFileIndexLow;
  constexpr std::size_t kBufferBytes = 64 * 1024;
  void* buffer = std::malloc(kBufferBytes);
  if (buffer == nullptr) return FailureKind::OutOfMemory;
  Belonging verdict = Belonging::No;
  bool found = false;
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (!found && GetFileInformationByHandleEx(handle_, kind, buffer, kBufferBytes)) {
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
