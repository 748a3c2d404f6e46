#include "fs/temp_output.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "fs/last_error.h"
#include "fs/mark.h"
#include "fs/temporary_name.h"

namespace piecefile::fs {

namespace {

// The native (NT) name of a \\?\ path, as FILE_RENAME_INFO takes it: \??\ in place of \\?\.
constexpr TextView kNativePrefix = L"\\??\\";
constexpr std::size_t kLongPrefixLength = 4;

}  // namespace

TempOutput::TempOutput(UniqueFile file, bool marked) noexcept : file_(std::move(file)), marked_(marked) {}

TempOutput::TempOutput(TempOutput&& other) noexcept
    : file_(std::move(other.file_)),
      marked_(other.marked_),
      committed_(other.committed_) {}

Result<TempOutput> TempOutput::create(const Directory& directory) noexcept { return createMarked(directory, true); }

Result<TempOutput> TempOutput::createIn(const ScratchDirectory& scratch) noexcept {
  return createMarked(scratch.directory(), false);
}

Result<TempOutput> TempOutput::createMarked(const Directory& directory, bool marked) noexcept {
  TemporaryNames names(TemporaryNames::Kind::File);
  // The mark's attributes come with the file, its times the moment after: a call stopped
  // in between leaves a file that is never reclaimed, which costs room, never a file.
  const DWORD attributes = marked ? markAttributes() : FILE_ATTRIBUTE_NORMAL;
  for (int attempt = 0; attempt < 64; ++attempt) {
    auto path = Path::of(directory, names.next());
    if (!path) return path.status().failure();
    if (!path->usable() || path->isDevice()) return FailureKind::FCreateError;
    UniqueFile file(CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file) {
      if (marked) (void)markAsOurs(file.get(), attributes);
      return TempOutput(std::move(file), marked);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return lastFailure(FailureKind::FCreateError);
  }
  return FailureKind::FCreateError;
}

TempOutput::~TempOutput() {
  if (committed_ || !file_) return;
  // Only through its own handle: by its name, another file could have taken its place.
  // One that cannot be deleted so stays, marked or in a scratch directory, for a later
  // call to reclaim.
  (void)markForDeletion(file_.get());
  file_.reset();
}

Status TempOutput::write(const void* data, std::size_t length) noexcept {
  const auto* at = static_cast<const char*>(data);
  while (length > 0) {
    const DWORD give = length < (1u << 30) ? static_cast<DWORD>(length) : (1u << 30);
    DWORD took = 0;
    if (!WriteFile(file_.get(), at, give, &took, nullptr)) return lastFailure(FailureKind::WriteError);
    if (took == 0) return FailureKind::WriteError;
    at += took;
    length -= took;
  }
  return Status();
}

Status TempOutput::complete(bool durable) noexcept {
  if (durable && !FlushFileBuffers(file_.get())) return lastFailure(FailureKind::WriteError);
  return Status();
}

Result<TempOutput::Commit> TempOutput::commit(const Path& target, bool replace) noexcept {
  if (!target.usable() || target.isDevice()) return FailureKind::FCreateError;
  const TextView name = slice(target.text(), kLongPrefixLength);
  const std::size_t nameBytes = (kNativePrefix.size() + name.size()) * sizeof(wchar_t);
  const std::size_t infoBytes = sizeof(FILE_RENAME_INFO) + nameBytes;
  auto* info = static_cast<FILE_RENAME_INFO*>(std::calloc(1, infoBytes));
  if (info == nullptr) return FailureKind::OutOfMemory;
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, kNativePrefix.data(), kNativePrefix.size() * sizeof(wchar_t));
  std::memcpy(info->FileName + kNativePrefix.size(), name.data(), name.size() * sizeof(wchar_t));
  const bool renamed = SetFileInformationByHandle(file_.get(), FileRenameInfo, info, static_cast<DWORD>(infoBytes)) != 0;
  const DWORD error = GetLastError();
  const FailureKind failure = lastFailure(FailureKind::FCreateError);
  std::free(info);
  if (!renamed) {
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return Commit::NameTaken;
    return failure;
  }

  committed_ = true;
  // The mark goes the moment after the name is taken (the rename, which Wine makes slow
  // in a large directory, is not left between the two): a file of an output's name is
  // never taken for a leftover, and one a stopped call left marked is ours to replace.
  if (marked_) {
    if (!dropOurMark(file_.get())) {
      const FailureKind kept = lastFailure(FailureKind::FCreateError);
      file_.reset();
      return kept;
    }
    marked_ = false;
  }
  if (!file_.reset()) return FailureKind::WriteError;
  return Commit::Done;
}

}  // namespace piecefile::fs
