// A drive root as source and as destination: each test maps an empty directory as a drive
// of its own. Under Wine listings come back sorted by name and such a root has no "." or
// "..", so the file named first alphabetically is the first entry of the listing: a
// listing that drops its first entry misses it. (On Windows, what a drive mapped to a
// directory lists first is up to the file system; the outcomes checked are the same.)
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "driveroot/scratch_drive.h"
#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/platform.h"

namespace testing_support {
namespace {

class DriveRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_ = std::make_unique<ScratchDrive>();
    ASSERT_TRUE(listNames(root()).empty()) << "the drive must start empty";
  }
  void TearDown() override {
    for (const std::string& name : listNames(root())) {
      SetFileAttributesA((root() + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((root() + name).c_str());
    }
    drive_.reset();
  }
  const std::string& root() const { return drive_->root(); }

 private:
  std::unique_ptr<ScratchDrive> drive_;
};

TEST_F(DriveRoot, EveryFileOfARootIsCut) {
  TestDir destination;
  const Bytes first = patternBytes(1, 25), second = patternBytes(2, 15);
  writeFile(root() + "a.x", first);
  writeFile(root() + "b.x", second);
  ASSERT_EQ(library().divide(root(), destination.path(), 10, 1), "");
  expectPieces(destination.path(), pieceNames("a.", "x", 3), first, 10);
  expectPieces(destination.path(), pieceNames("b.", "x", 2), second, 10);
  expectExactly(root(), {});
}

TEST_F(DriveRoot, EverySetOfARootIsJoined) {
  TestDir destination;
  const Bytes a1 = patternBytes(3, 10), a2 = patternBytes(4, 4), b1 = patternBytes(5, 7);
  writeFile(root() + "a.002001x", a1);
  writeFile(root() + "a.002002x", a2);
  writeFile(root() + "b.001001x", b1);
  ASSERT_EQ(library().assemble(root(), destination.path(), 1), "");
  EXPECT_TRUE(readFile(destination / "a.x") == a1 + a2);
  EXPECT_TRUE(readFile(destination / "b.x") == b1);
  expectExactly(destination.path(), {"a.x", "b.x"});
  expectExactly(root(), {});
}

TEST_F(DriveRoot, ARootTakesPiecesAndJoinedFiles) {
  TestDir original;
  const Bytes bytes = patternBytes(6, 33);
  writeFile(original / "m.bin", bytes);
  ASSERT_EQ(library().divide(original.path(), root(), 10, 1), "");
  expectPieces(root(), pieceNames("m.", "bin", 4), bytes, 10);
  ASSERT_EQ(library().assemble(root(), root(), 1), "");
  expectExactly(root(), {"m.bin"});
  EXPECT_TRUE(readFile(root() + "m.bin") == bytes);
}

// A drive root's own path ends in "\", a directory's does not: what a stopped call left at
// a root is still told from somebody else's file there, and reclaimed.
TEST_F(DriveRoot, WhatAStoppedCallLeftAtARootIsReclaimedThere) {
  writeFile(root() + "pf1_1.tmp", patternBytes(7, 10));
  setAttributes(root() + "pf1_1.tmp", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  const Bytes theirs = patternBytes(8, 10);
  writeFile(root() + "pf1_2.tmp", theirs);
  TestDir empty;
  ASSERT_EQ(library().divide(empty.path(), root(), 10, 1), "");
  expectExactly(root(), {"pf1_2.tmp"});
  EXPECT_TRUE(readFile(root() + "pf1_2.tmp") == theirs);
}

// The final path Windows gives for a directory, "" when it cannot be told.
std::string finalPathOf(const std::string& directory) {
  HANDLE handle = CreateFileA(directory.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  char path[1024];
  const DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  return length > 0 && length < sizeof path ? std::string(path, length) : "";
}

// Whether this program names the drive's directory by the drive's own letter.
bool knows(const ScratchDrive& drive) { return finalPathOf(drive.root()).find(drive.root()) != std::string::npos; }

void untilTheNextSecond() {
  for (const std::time_t now = std::time(nullptr); std::time(nullptr) == now;) Sleep(5);
}

// Wine tells a program of the drive letters mapped since it last looked only once the
// second is over: until then its directories are named by the path through C:, from then
// on by the new letter. A drive mapped at the start of a second, once this program has
// looked, is one it does not know of yet.
std::unique_ptr<ScratchDrive> aDriveNotYetKnown(const std::string& somewhere) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    untilTheNextSecond();
    (void)finalPathOf(somewhere);
    auto drive = std::make_unique<ScratchDrive>();
    if (!underWine() || !knows(*drive)) return drive;
  }
  return nullptr;
}

// A call that starts before its destination's drive letter is known and goes on after it
// is still tells its scratch directory for the one it made, whether the letter becomes
// known before the directory is held or while it is in use, and removes it. Where the
// second was over before the call got there (a loaded machine), it is tried again.
TEST(DriveMappedJustNow, TheScratchDirectoryIsStillTheCallsOwnAndGoes) {
  struct Case {
    const char* when;
    bool inside;  // the first open inside the scratch directory, or the open that holds it
  };
  for (const Case& c : {Case{"before it is held", false}, Case{"while it is in use", true}}) {
    SCOPED_TRACE(c.when);
    bool broughtAbout = false;
    for (int attempt = 0; attempt < 5 && !broughtAbout; ++attempt) {
      TestDir source;
      const Bytes bytes = patternBytes(9, 25);
      writeFile(source / "m.bin", bytes);
      auto drive = aDriveNotYetKnown(source.path());
      ASSERT_TRUE(drive) << "no drive letter stayed unknown to this program for a moment";
      bool waited = false, unknownThen = false;
      AtImport<decltype(&CreateFileW)> atTheOpen("CreateFileW", When::Before, [&](LPCWSTR name, auto...) {
        const std::wstring path(name);
        const auto scratch = path.find(L"\\pfs");
        if (waited || scratch == std::wstring::npos) return;
        if ((path.find(L'\\', scratch + 1) != std::wstring::npos) != c.inside) return;
        waited = true;
        unknownThen = !underWine() || !knows(*drive);  // looking refreshes nothing within the second
        untilTheNextSecond();
      });
      ASSERT_EQ(library().divide(source.path(), drive->root(), 10, 1), "");
      ASSERT_TRUE(waited);
      if (underWine()) {
        EXPECT_TRUE(knows(*drive)) << "the letter is known by now";
      }
      expectPieces(drive->root(), pieceNames("m.", "bin", 3), bytes, 10);
      expectExactly(drive->root(), pieceNames("m.", "bin", 3));
      for (const std::string& name : listNames(drive->root())) DeleteFileA((drive->root() + name).c_str());
      broughtAbout = unknownThen;
    }
    EXPECT_TRUE(broughtAbout) << "the letter was known each time before the call got there";
  }
}

}  // namespace
}  // namespace testing_support
