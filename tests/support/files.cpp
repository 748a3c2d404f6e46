/*
 * Gives tests real files and directories to work on, and ways to look at them afterwards. Contents
 * and tree removal go through the wide-path helpers after widening the name, while attributes,
 * listings and locks use the path as given. A TestDir makes a fresh directory when built and
 * removes the whole tree when destroyed. Questions about a path answer false or empty on failure;
 * setting up a directory, a lock or attributes throws.
 */
#include "support/files.h"

#include "support/wide_files.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

Bytes patternBytes(std::uint32_t seed, std::size_t size) {
  Bytes bytes(size, '\0');
  // The same seed gives the same bytes again. The added constant keeps seed 0 from starting at
  // state zero, where the shifts below would yield zeros for ever.
  std::uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  for (std::size_t i = 0; i < size; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) { writeFileW(widen(path), bytes); }

Bytes readFile(const std::string& path) { return readFileW(widen(path)); }

// True for a directory too.
bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> listNames(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  // The "*" is appended directly, so the directory must end in a backslash. One that cannot be
  // listed gives the same empty result as an empty one.
  HANDLE find = FindFirstFileA((directory + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<ListedEntry> listSharingDeletion(const std::string& directory) {
  std::vector<ListedEntry> entries;
  HANDLE handle = CreateFileA(directory.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return entries;
  // The entries hold 64-bit fields, hence the alignment; static storage keeps 64 KiB off the
  // stack.
  alignas(8) static thread_local char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(handle, kind, buffer, sizeof buffer)) {
    // Only the first call may restart the listing; repeating that would return the first batch for
    // ever.
    kind = FileIdBothDirectoryInfo;
    for (const char* at = buffer;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
      // FileNameLength counts bytes and the name has no terminator: 10 bytes are 5 characters.
      const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..")
        entries.push_back({utf8(name), entry->EndOfFile.QuadPart, (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
      // The offset counts from this entry, and zero marks the last of the batch.
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  CloseHandle(handle);
  std::sort(entries.begin(), entries.end(), [](const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
  return entries;
}

void setAttributes(const std::string& path, DWORD attributes) {
  if (!SetFileAttributesA(path.c_str(), attributes)) throw std::runtime_error("cannot set attributes of " + path);
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

namespace {

std::string tempRoot() {
  char buffer[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  // When the buffer is too small, the call returns the size needed, not zero.
  if (length == 0 || length >= MAX_PATH) throw std::runtime_error("no temporary directory");
  return buffer;
}

std::string makeUniqueDirectory(const std::string& parent) {
  static unsigned counter = 0;  // test-side only: several fixtures in one process
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = parent + "pftest-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount()) + "-" + std::to_string(++counter);
    // Creation fails if the name exists, so success means the directory is new; the counter
    // changes the name for the next attempt.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) return candidate + "\\";
  }
  throw std::runtime_error("cannot make a test directory in " + parent);
}

}  // namespace

TestDir::TestDir() : path_(makeUniqueDirectory(tempRoot())) {}
TestDir::TestDir(const std::string& parent) : path_(makeUniqueDirectory(parent)) {}
TestDir::~TestDir() { removeTree(path_); }

void removeTree(const std::string& directory) { removeTreeW(widen(directory)); }

ExclusiveLock::ExclusiveLock(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
  // Throwing here skips the destructor, so CloseHandle never gets an invalid handle.
  if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot lock " + path);
}
ExclusiveLock::~ExclusiveLock() { CloseHandle(handle_); }

}  // namespace testing_support
