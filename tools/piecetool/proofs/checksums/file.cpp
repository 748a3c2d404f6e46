/*
 * Reads, writes, queries and removes checksum files. readChecksumFile keeps the raw text beside
 * the parsed lines: the lines answer lists and matches, while the text lets a copy be written byte
 * for byte and lets removeChecksumFile prove that the file is still the one that was read.
 * Failures come back as words for the user, mostly built from the thread's last error, so the
 * order of calls around GetLastError matters.
 */
#include "proofs/checksums/file.h"

#include <windows.h>

#include "common/error_words.h"
#include "common/paths.h"
#include "fs/attributes.h"
#include "fs/handle.h"
#include "fs/probe.h"
#include "fs/temp_output.h"
#include "platform/directories.h"
#include "platform/hashing.h"

namespace piecetool {

namespace {

// Far more than the lines of 999 pieces: anything larger is not a checksum file of a cut.
constexpr std::uint64_t kSizeLimit = std::uint64_t{16} << 20;

// Fills text, which the caller has sized to the file. ReadFile may deliver less than asked, so at
// moves on by what came: 100 bytes arriving as 60 and 40 take two rounds. An empty text succeeds
// without a read.
bool readAll(HANDLE file, std::string& text, std::wstring& why) {
  for (std::size_t at = 0; at < text.size();) {
    DWORD got = 0;
    const DWORD ask = static_cast<DWORD>(text.size() - at);
    if (!ReadFile(file, &text[at], ask, &got, nullptr)) {
      why = L"reading it failed: " + piecefile_tools::errorWords(GetLastError());
      return false;
    }
    // Success with 0 bytes is the end of the file. Without this test, a file that became shorter
    // after its size was taken would loop forever.
    if (got == 0) {
      why = L"it ended before its size was read";
      return false;
    }
    at += got;
  }
  return true;
}

bool listedExactly(const std::wstring& directory, const std::wstring& name) {
  for (const FileEntry& entry : listDirectory(directory))
    if (entry.name == name) return true;
  return false;
}

}  // namespace

bool ChecksumFile::lists(const std::wstring& name) const {
  for (const ChecksumLine& line : lines)
    if (line.name == name) return true;
  return false;
}

// A name may be listed twice, and then both lines must agree with hash; one that differs decides
// at once. A name without a line is no match. The hex is compared as text, so case counts.
bool ChecksumFile::matches(const std::wstring& name, const std::string& hash) const {
  bool listed = false;
  for (const ChecksumLine& line : lines) {
    if (line.name != name) continue;
    if (line.hex != hash) return false;
    listed = true;
  }
  return listed;
}

std::wstring checksumFileName(const std::wstring& wholeName) { return wholeName + L".sha256"; }

// Has three outcomes: an empty result when there is no such file, words without a file when
// something is there but cannot be used, and a file with no words on success. Callers treat the
// first two very differently, so an error must not fall into the first by mistake.
ChecksumLookup readChecksumFile(const std::wstring& directory, const std::wstring& name) {
  const piecefile::fs::Path path = piecefile_tools::pathIn(directory, name);
  if (!path.usable()) return {std::nullopt, L"Windows cannot make a path of its name"};
  // Backup semantics open a directory too, so that one in the file's place is named as such.
  piecefile::fs::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    // A name no Windows file can have (a Linux directory may hold a set whose name has a
    // '"' or a control character) is no checksum file, unless the directory lists one.
    if (error == ERROR_INVALID_NAME && !listedExactly(directory, name)) return {};
    // The open shares reading only, so it fails while another handle has write access.
    if (error == ERROR_SHARING_VIOLATION)
      return {std::nullopt, L"another program has it open and may be changing it"};
    return {std::nullopt, L"it cannot be opened: " + piecefile_tools::errorWords(error)};
  }
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return {std::nullopt, L"its name is a device, not a file"};
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(file.get(), &information))
    return {std::nullopt, L"it cannot be looked at: " + piecefile_tools::errorWords(GetLastError())};
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {std::nullopt, L"it is a directory"};
  const std::uint64_t size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  // Tested before the resize, so the size of a strange file cannot set how much memory is asked
  // for. Exactly 16777216 bytes still passes.
  if (size > kSizeLimit)
    return {std::nullopt, L"it is " + std::to_wstring(size) + L" bytes, more than the 16 MiB a checksum file may have"};
  ChecksumFile read;
  read.text.resize(static_cast<std::size_t>(size));
  std::wstring why;
  if (!readAll(file.get(), read.text, why)) return {std::nullopt, why};
  read.lines = parseChecksumLines(read.text);
  return {std::move(read), std::wstring()};
}

namespace {

// Why a finished temporary could not take the name of path.
std::wstring whyNotRenamed(const piecefile::fs::Path& path, DWORD error) {
  // error was taken before this probe, whose own calls may change the thread's last error.
  auto there = piecefile::fs::probe(path);
  if (there && there->exists && (there->attributes & piecefile::fs::kDirectory) != 0)
    return L"a directory has that name";
  if (there && there->exists && (there->attributes & piecefile::fs::kReadOnly) != 0)
    return L"a read-only file has that name";
  return error != ERROR_SUCCESS ? piecefile_tools::errorWords(error) : L"it cannot take that name";
}

}  // namespace

// The text goes into a temporary and gets its final name only in commit, after write and complete
// have succeeded. A failure before that leaves an existing file of that name as it was.
bool writeChecksumFile(const std::wstring& directory, const std::wstring& name, const std::string& text,
                       std::wstring& why) {
  const piecefile::fs::Directory where = piecefile_tools::resolvedDirectory(directory);
  const piecefile::fs::Path target = piecefile_tools::pathIn(directory, name);
  // Cleared before each step, so that a failure that sets no error is not explained by an older
  // one.
  SetLastError(ERROR_SUCCESS);
  auto output = piecefile::fs::TempOutput::create(where);
  if (!output) {
    why = L"no file can be made in its directory: " + piecefile_tools::lastErrorWords(L"Windows gave no reason");
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  if (!output->write(text.data(), text.size()) || !output->complete(true)) {
    why = L"writing it failed: " + piecefile_tools::lastErrorWords(L"Windows gave no reason");
    return false;
  }
  SetLastError(ERROR_SUCCESS);
  auto committed = output->commit(target, true);
  if (!committed || *committed != piecefile::fs::TempOutput::Commit::Done) {
    why = whyNotRenamed(target, GetLastError());
    return false;
  }
  return true;
}

bool removeChecksumFile(const std::wstring& directory, const std::wstring& name, const std::string& text,
                        std::wstring& why) {
  SetLastError(ERROR_SUCCESS);
  auto held = hold(directory, name, true);
  if (!held) {
    why = L"it cannot be held for deletion: " + piecefile_tools::lastErrorWords(L"it is not a file");
    return false;
  }
  // The buffer gets its size only when the lengths agree; otherwise it stays empty and nothing is
  // read. Two empty texts also skip the read, compare equal and go on to the deletion.
  std::string now(static_cast<std::size_t>(held->size() == text.size() ? text.size() : 0), '\0');
  if (held->size() != text.size() || (!now.empty() && !held->read(&now[0], now.size())) || now != text) {
    why = L"it changed since it was read, so it is kept";
    return false;
  }
  if (!held->remove()) {
    const std::wstring link = whyNotDeleted(*held);
    // whyNotDeleted words its answer to follow directly on other text, so the first two
    // characters, which join it on, are cut off here.
    why = link.empty() ? L"deleting it failed" : link.substr(2);
    return false;
  }
  return true;
}

}  // namespace piecetool
