// A drive root as source and as destination. The test run maps an empty directory as a
// drive of its own and passes its letter ("Q:") in PIECEFILE_DRIVE_ROOT. Listings come
// back sorted by name and a root has no "." or "..", so the file named first alphabetically
// is the first entry of the listing: a listing that drops its first entry misses it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

class DriveRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* letter = std::getenv("PIECEFILE_DRIVE_ROOT");
    ASSERT_NE(letter, nullptr) << "PIECEFILE_DRIVE_ROOT must name a drive mapped to an empty directory";
    root_ = std::string(letter) + "\\";
    ASSERT_TRUE(listNames(root_).empty()) << "the drive must start empty";
  }
  void TearDown() override {
    for (const std::string& name : listNames(root_)) {
      SetFileAttributesA((root_ + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA((root_ + name).c_str());
    }
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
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

}  // namespace
}  // namespace testing_support
