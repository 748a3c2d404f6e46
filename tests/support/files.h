#pragma once
// File helpers for tests: real files through the Win32 A functions, as a host makes them.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::string;

// Bytes that differ from file to file and from offset to offset, so a piece in the
// wrong place or from the wrong file never compares equal.
Bytes patternBytes(std::uint32_t seed, std::size_t size);

void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
bool fileExists(const std::string& path);

// Bare names of the files of a directory (with trailing "\"), sorted.
std::vector<std::string> listNames(const std::string& directory);

// The same, read through a handle that shares everything, deletion included, as Windows'
// own listing does (Wine's does not share deletion): the only way to look into a directory
// that a call holds with the right to delete it, such as its scratch directory. Each entry
// with its size.
struct ListedEntry {
  std::string name;
  long long size;
  bool isDirectory;
};
std::vector<ListedEntry> listSharingDeletion(const std::string& directory);

void setAttributes(const std::string& path, DWORD attributes);
DWORD attributesOf(const std::string& path);

// A directory of its own for one test, removed with everything in it at the end.
class TestDir {
 public:
  TestDir();  // under the temporary directory
  explicit TestDir(const std::string& parent);
  ~TestDir();
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  // Full path ending in "\".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Removes a directory tree of any names and depth, clearing attributes that would stop it.
void removeTree(const std::string& directory);

// An open handle to a file with no sharing: nobody else can open or delete it meanwhile.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::string& path);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace testing_support
