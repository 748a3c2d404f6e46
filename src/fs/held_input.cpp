#include "fs/held_input.h"

#include <windows.h>

#include <utility>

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

}  // namespace

HeldInput::HeldInput(UniqueFile file, std::uint64_t size, bool deletable) noexcept
    : file_(std::move(file)), size_(size), deletable_(deletable) {}

Result<HeldInput> HeldInput::open(const Path& path, bool forDeletion) noexcept {
  if (!path.usable()) return FailureKind::FOpenError;
  bool deletable = forDeletion;
  UniqueFile file = openForReading(path, forDeletion ? DELETE | FILE_WRITE_ATTRIBUTES : 0);
  if (!file && forDeletion && GetLastError() == ERROR_ACCESS_DENIED) {
    deletable = false;
    file = openForReading(path, 0);
  }
  if (!file) return lastFailure(FailureKind::FOpenError);
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return FailureKind::FOpenError;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return lastFailure(FailureKind::FOpenError);
  return HeldInput(std::move(file), static_cast<std::uint64_t>(size.QuadPart), deletable);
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

  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(file_.get(), FileBasicInfo, &basic, sizeof basic))
    return lastFailure(FailureKind::InOutError);
  if ((basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FILE_BASIC_INFO cleared{};  // times of 0 are left as they are
    cleared.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file_.get(), FileBasicInfo, &cleared, sizeof cleared))
      return lastFailure(FailureKind::InOutError);
  }

  if (!markForDeletion(file_.get())) return lastFailure(FailureKind::InOutError);
  // Nobody else holds the file, so it goes when this, the only handle, is closed.
  if (!file_.reset()) return FailureKind::InOutError;
  return Status();
}

}  // namespace piecefile::fs
