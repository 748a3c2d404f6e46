// A drive root as source and as destination: each test maps an empty directory as a drive
// of its own. Under Wine listings come back sorted by name and such a root has no "." or
// "..", so the file named first alphabetically is the first entry of the listing: a
// listing that drops its first entry misses it. (On Windows, what a drive mapped to a
// directory lists first is up to the file system; the outcomes checked are the same.)
#include <gtest/gtest.h>

#include "driveroot/scratch_drive.h"
#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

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

}  // namespace
}  // namespace testing_support
