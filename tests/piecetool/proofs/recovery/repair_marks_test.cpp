// A repair that is stopped between two renames leaves only temporaries the next call can
// reclaim: every rebuilt piece is complete before the first takes its name, and each keeps
// the library's mark until its own rename. Seen from inside, at each rename: the pieces
// not renamed yet, and the one being renamed, are still the library's leftovers, as its
// own listing tells them.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "fs/leftovers.h"
#include "fs/listing.h"
#include "import_patch.h"
#include "par2/create.h"
#include "platform/directories.h"
#include "proofs/recovery/repairs.h"

namespace piecetool {
namespace {

std::wstring watched;
std::vector<int> markedAtRename;
void* original = nullptr;

BOOL WINAPI watchingRenames(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information, DWORD size) {
  if (kind == FileRenameInfo) {
    int marked = 0;
    for (const FileEntry& entry : listDirectory(watched)) {
      piecefile::fs::DirectoryEntry listed;
      listed.name = entry.name;
      listed.attributes = entry.attributes;
      listed.times = entry.times;
      if (piecefile::fs::mayBeLeftover(listed)) ++marked;
    }
    markedAtRename.push_back(marked);
  }
  return reinterpret_cast<decltype(&SetFileInformationByHandle)>(original)(file, kind, information, size);
}

std::string bytesOf(const std::wstring& path) {
  std::string bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

bool put(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return done;
}

TEST(Repair, KeepsEveryRebuiltPieceMarkedUntilItTakesItsName) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring directory = std::wstring(temp) + L"repair-marks-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(CreateDirectoryW(directory.c_str(), nullptr));
  std::mt19937 random(11);
  std::vector<std::wstring> pieces;
  std::vector<std::string> contents;
  for (int index = 1; index <= 4; ++index) {
    pieces.push_back(L"p.00400" + std::to_wstring(index) + L"bin");
    contents.emplace_back(8192, '\0');
    for (char& byte : contents.back()) byte = static_cast<char>(random());
    ASSERT_TRUE(put(directory + pieces.back(), contents.back()));
  }
  par2::CreateRequest request;
  request.directory = directory;
  request.wholeName = L"p.bin";
  request.pieces = pieces;
  request.percent = 100;
  par2::CreateSummary summary;
  std::wstring why;
  ASSERT_TRUE(par2::createRecovery(request, summary, why)) << std::string(why.begin(), why.end());
  for (int index : {1, 2, 4}) ASSERT_TRUE(DeleteFileW((directory + pieces[index - 1]).c_str()));

  watched = directory;
  markedAtRename.clear();
  {
    piecefile_tools::ImportPatch patch(GetModuleHandleW(nullptr), "kernel32.dll", "SetFileInformationByHandle",
                                       reinterpret_cast<void*>(&watchingRenames));
    original = patch.original();
    const Repairs done = repairDirectory(directory, false, nullptr);
    EXPECT_TRUE(done.problems.empty());
  }
  // Three pieces rebuilt: at the first rename all three are marked temporaries still (the
  // one taking its name loses the mark the moment after), at the last only that one.
  EXPECT_EQ(markedAtRename, (std::vector<int>{3, 2, 1}));
  for (std::size_t at = 0; at < pieces.size(); ++at) EXPECT_EQ(bytesOf(directory + pieces[at]), contents[at]) << at;
  for (const FileEntry& entry : listDirectory(directory)) DeleteFileW((directory + entry.name).c_str());
  RemoveDirectoryW(directory.c_str());
}

}  // namespace
}  // namespace piecetool
