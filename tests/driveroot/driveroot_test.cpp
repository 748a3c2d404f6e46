// A drive root as source and as destination: each test maps an empty directory as a drive
// of its own. Under Wine listings come back sorted by name and such a root has no "." or
// "..", so the file named first alphabetically is the first entry of the listing: a
// listing that drops its first entry misses it. (On Windows, what a drive mapped to a
// directory lists first is up to the file system; the outcomes checked are the same.)
#include <gtest/gtest.h>

#include <ctime>
#include <cwchar>
#include <memory>

#include "driveroot/scratch_drive.h"
#include "support/files.h"
#include "support/inside_call.h"
#include "support/leftover.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/wide_files.h"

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
  markAsLeftover(root() + "pf1_1.tmp");
  const Bytes theirs = patternBytes(8, 10);
  writeFile(root() + "pf1_2.tmp", theirs);
  TestDir empty;
  ASSERT_EQ(library().divide(empty.path(), root(), 10, 1), "");
  expectExactly(root(), {"pf1_2.tmp"});
  EXPECT_TRUE(readFile(root() + "pf1_2.tmp") == theirs);
}

// Whether this program names the drive's directory by the drive's own letter.
bool knows(const ScratchDrive& drive) { return namesByItsLetter(drive); }

// Waits until this program names the drive's directory by its letter: Wine notices a
// drive mapped since it last looked once the second is over (by a clock of its own),
// later on a loaded machine. False when it has not after half a minute.
bool untilKnown(const ScratchDrive& drive) {
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(10))
    if (knows(drive)) return true;
  return false;
}

// At the start of a second, once this program has looked where a directory is: Wine reads
// the drive links again at the first look of a second, and not again within it.
void atTheStartOfASecond(const std::string& somewhere) {
  for (const std::time_t now = std::time(nullptr); std::time(nullptr) == now;) Sleep(5);
  HANDLE handle = CreateFileA(somewhere.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  wchar_t path[MAX_PATH];
  if (handle != INVALID_HANDLE_VALUE) (void)GetFinalPathNameByHandleW(handle, path, MAX_PATH, FILE_NAME_NORMALIZED);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

// A call that starts before a drive letter is known and goes on after it still tells what
// it acts on for what it is: its scratch directory in a destination on that drive for the
// one it made (and removes it), and a piece on that drive for the directory's own entry
// (and deletes it). The letter becomes known as the scratch directory is made, or while it
// is in use, or between the call's look at where the source is and its look at the piece.
// Each is brought about: the call waits, at that point, until this program knows the
// letter. A drive is mapped at the start of a second, so that the call may get there
// before the letter is known; where it does not (a loaded machine), it is tried again with
// a new drive, for a minute at most.
TEST(DriveMappedJustNow, WhatACallActsOnIsStillWhatItWas) {
  enum class At { LookAtTheDirectory, MakingTheScratchDirectory, FirstOutputInside };
  struct Case {
    const char* what;
    bool piecesOnTheDrive;  // an assembly from the drive, or a cut into it
    At at;
  };
  for (const Case& c : {Case{"a scratch directory, renamed as it is made", false, At::MakingTheScratchDirectory},
                        Case{"a scratch directory, renamed while it is in use", false, At::FirstOutputInside},
                        Case{"a piece to delete, renamed before it is held", true, At::LookAtTheDirectory}}) {
    SCOPED_TRACE(c.what);
    bool broughtAbout = false;
    for (const DWORD start = GetTickCount(); !broughtAbout && GetTickCount() - start < 60000;) {
      TestDir source, joined;
      const Bytes bytes = patternBytes(9, 25);
      writeFile(source / "m.bin", bytes);
      atTheStartOfASecond(source.path());
      auto drive = std::make_unique<ScratchDrive>();
      if (c.piecesOnTheDrive) {
        ASSERT_EQ(library().divide(source.path(), drive->directory(), 10, 1), "");
      }
      bool acted = false, unknownThen = false, knownAfter = false;
      auto act = [&] {
        if (acted) return;
        acted = true;
        unknownThen = !underWine() || !knows(*drive);
        knownAfter = !underWine() || !unknownThen || untilKnown(*drive);
      };
      // The drive's directory as the call tells it, through C: while the letter is unknown.
      const std::wstring throughC = widen(drive->directory().substr(0, drive->directory().size() - 1));
      AtImport<decltype(&GetFinalPathNameByHandleW)> atTheLook(
          "GetFinalPathNameByHandleW", When::After, [&](HANDLE, LPWSTR told, DWORD room, DWORD) {
            if (c.at != At::LookAtTheDirectory || told == nullptr) return;
            if (std::wstring(told, wcsnlen(told, room)) == L"\\\\?\\" + throughC) act();
          });
      AtImport<decltype(&CreateDirectoryW)> atTheMaking("CreateDirectoryW", When::Before, [&](LPCWSTR, auto...) {
        if (c.at == At::MakingTheScratchDirectory) act();
      });
      AtImport<decltype(&CreateFileW)> atTheOpen("CreateFileW", When::Before, [&](LPCWSTR name, auto...) {
        const std::wstring path(name);
        const auto scratch = path.find(L"\\pfs");
        if (c.at == At::FirstOutputInside && scratch != std::wstring::npos &&
            path.find(L'\\', scratch + 1) != std::wstring::npos)
          act();
      });
      if (c.piecesOnTheDrive) {
        ASSERT_EQ(library().assemble(drive->root(), joined.path(), 1), "");
        expectExactly(joined.path(), {"m.bin"});
        EXPECT_TRUE(readFile(joined / "m.bin") == bytes);
        expectExactly(drive->root(), {});
      } else {
        ASSERT_EQ(library().divide(source.path(), drive->root(), 10, 1), "");
        expectPieces(drive->root(), pieceNames("m.", "bin", 3), bytes, 10);
        expectExactly(drive->root(), pieceNames("m.", "bin", 3));
        for (const std::string& name : listNames(drive->root())) DeleteFileA((drive->root() + name).c_str());
      }
      ASSERT_TRUE(acted || c.at != At::FirstOutputInside) << "the call made no output in its scratch directory";
      // Never told through C: the letter was known before the call looked.
      if (acted) {
        ASSERT_TRUE(knownAfter) << "Wine did not name the drive by its letter within half a minute";
      }
      broughtAbout = acted && unknownThen;
    }
    EXPECT_TRUE(broughtAbout) << "for a minute, the letter was known each time before the call got there";
  }
}

}  // namespace
}  // namespace testing_support
