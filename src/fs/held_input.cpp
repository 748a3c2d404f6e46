#include "fs/held_input.h"

#include <windows.h>

#include <utility>

#include "fs/compare.h"
#include "fs/last_error.h"

namespace piecefile::fs {

namespace {

// Opened with no sharing at all: other programs may not even read the input while it is
// held, as a Windows program expects of a file that is being moved away.
constexpr DWORD kNoSharing = 0;

UniqueFile openForReading(const Path& path, DWORD extraAccess) noexcept {
  return UniqueFile(CreateFileW(path.c_str(), GENERIC_READ | extraAccess, kNoSharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The entry at path itself, where it is a link: Windows opens the link so, Wine what it
// points at (which the file read holds with no sharing already, so the open fails).
UniqueFile openTheLink(const Path& path) noexcept {
  return UniqueFile(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kNoSharing, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool isLink(RawHandle handle) noexcept {
  FILE_BASIC_INFO basic;
  return GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
         (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The size of what handle holds, or EFOpenError when it is no disk file.
Result<std::uint64_t> diskFileSize(RawHandle handle) noexcept {
  if (GetFileType(handle) != FILE_TYPE_DISK) return FailureKind::FOpenError;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return lastFailure(FailureKind::FOpenError);
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace

HeldInput::HeldInput(UniqueFile file, UniqueFile link, std::uint64_t size, bool deletable, bool throughALink,
                     bool twin) noexcept
    : file_(std::move(file)),
      link_(std::move(link)),
      size_(size),
      deletable_(deletable),
      throughALink_(throughALink),
      twin_(twin) {}

Result<HeldInput> HeldInput::open(const Path& path) noexcept {
  if (!path.usable()) return FailureKind::FOpenError;
  UniqueFile file = openForReading(path, 0);
  if (!file) return lastFailure(FailureKind::FOpenError);
  auto size = diskFileSize(file.get());
  if (!size) return size.status().failure();
  return HeldInput(std::move(file), UniqueFile(), *size, false, false, false);
}

Result<HeldInput> HeldInput::openToDelete(const Path& path, OpenDirectory& directory, TextView name,
                                          Twin twin) noexcept {
  if (!path.usable()) return FailureKind::FOpenError;
  bool twinned = false;
  if (namesLoseTrailingDotsAndBlanks()) {
    if (twin == Twin::LookFor) {
      const TextView text = path.text();
      auto beside = listsATwinOf(slice(text, 0, text.rfind(L'\\')), name);
      if (!beside) return beside.status().failure();
      twinned = *beside;
    } else {
      twinned = twin == Twin::Yes;
    }
  }
  if (twinned) {
    auto input = open(path);
    if (input) input->twin_ = true;
    return input;
  }
  bool deletable = true;
  UniqueFile file = openForReading(path, DELETE | FILE_WRITE_ATTRIBUTES);
  if (!file && GetLastError() == ERROR_ACCESS_DENIED) {
    deletable = false;
    file = openForReading(path, 0);
  }
  if (!file) return lastFailure(FailureKind::FOpenError);
  auto size = diskFileSize(file.get());
  if (!size) return size.status().failure();

  UniqueFile link;
  bool throughALink = false;
  if (deletable) {
    auto read = directory.holds(file.get(), name);
    if (!read) return read.status().failure();
    throughALink = *read != Belonging::Yes;
    if (throughALink) {
      // Read through a link (or a look-alike in the entry's place): only the entry itself
      // may go, and only where it can be held as the link it is.
      deletable = false;
      link = openTheLink(path);
      if (link && isLink(link.get())) {
        auto linked = directory.holds(link.get(), name);
        if (!linked) return linked.status().failure();
        deletable = *linked == Belonging::Yes;
      }
      if (!deletable) link.reset();
    }
  }
  return HeldInput(std::move(file), std::move(link), *size, deletable, throughALink, false);
}

Status HeldInput::read(void* buffer, std::size_t length) noexcept {
  auto* at = static_cast<char*>(buffer);
  while (length > 0) {
    const DWORD ask = length < (1u << 30) ? static_cast<DWORD>(length) : (1u << 30);
    DWORD got = 0;
    if (!ReadFile(file_.get(), at, ask, &got, nullptr)) return lastFailure(FailureKind::ReadError);
    if (got == 0) return FailureKind::ReadError;  // the file ended early
    at += got;
    length -= got;
  }
  return Status();
}

Status HeldInput::remove() noexcept {
  if (!file_ || !deletable_) return FailureKind::InOutError;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file_.get(), &size)) return lastFailure(FailureKind::InOutError);
  if (static_cast<std::uint64_t>(size.QuadPart) != size_) return FailureKind::InOutError;

  const RawHandle entry = link_ ? link_.get() : file_.get();
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic))
    return lastFailure(FailureKind::InOutError);
  if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO cleared{};  // times of 0 are left as they are
    cleared.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(entry, FileBasicInfo, &cleared, sizeof cleared))
      return lastFailure(FailureKind::InOutError);
  }

  if (!markForDeletion(entry)) return lastFailure(FailureKind::InOutError);
  // Nobody else holds the entry, so it goes when this, the only handle, is closed.
  const bool closed = link_.reset();
  if (!file_.reset() || !closed) return FailureKind::InOutError;
  return Status();
}

}  // namespace piecefile::fs
