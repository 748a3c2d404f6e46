// A destination disk that fills up part-way. The test run mounts a small tmpfs and
// passes its Windows path in PIECEFILE_SMALL_DISK; a ballast file takes most of it, so a
// call runs out of room mid-way, and deleting the ballast makes room for a second call.
// Without one (on Windows, where a small disk of its own takes administrator rights to
// attach, or in the test bundle) the tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kBallast = 1536 * 1024;  // of a 2 MiB disk

std::string smallDisk() {
  const char* path = std::getenv("PIECEFILE_SMALL_DISK");
  return path == nullptr ? std::string() : std::string(path) + "\\";
}

class DiskFull : public ::testing::Test {
 protected:
  void SetUp() override {
    if (smallDisk().empty())
      GTEST_SKIP() << "needs a small disk of 2 MiB named by PIECEFILE_SMALL_DISK (diskfull_test.sh mounts a tmpfs)";
    disk_ = std::make_unique<TestDir>(smallDisk());
    writeFile(disk_->path() + "ballast", patternBytes(0, kBallast));
  }
  void makeRoom() { ASSERT_TRUE(DeleteFileA((disk_->path() + "ballast").c_str())); }
  const std::string& disk() const { return disk_->path(); }

 private:
  std::unique_ptr<TestDir> disk_;
};

// Three files of 5 pieces each: 960 KiB, far more than the 512 KiB left.
const char* const kFiles[] = {"a.bin", "b.bin", "c.bin"};
Bytes original(std::size_t i) { return patternBytes(static_cast<std::uint32_t>(10 + i), 5 * kPiece - 100); }
std::string stemOf(const std::string& name) { return name.substr(0, name.find('.') + 1); }

bool isFailureOf(const std::string& result, const std::string& operation) {
  return result == "Function " + operation + " Error -> EWriteError" ||
         result == "Function " + operation + " Error -> EFCreateError";
}

TEST_F(DiskFull, DivideKeepsEveryInputThatDidNotFitAndCompletesOnceThereIsRoom) {
  TestDir source;
  for (std::size_t i = 0; i < 3; ++i) writeFile(source / kFiles[i], original(i));

  const std::string result = library().divide(source.path(), disk(), kPiece, 1);
  EXPECT_TRUE(isFailureOf(result, "DIVIDEFILE")) << result;
  // Every piece on the disk is whole; every file is either still in the source or
  // completely in pieces; no temporary file is left.
  std::vector<std::string> expected{"ballast"};
  int kept = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kFiles[i]);
    const auto names = pieceNames(stemOf(kFiles[i]), "bin", 5);
    if (fileExists(source / kFiles[i])) {
      ++kept;
      EXPECT_TRUE(readFile(source / kFiles[i]) == original(i));
      for (std::size_t k = 0; k < names.size(); ++k) {
        if (!fileExists(disk() + names[k])) continue;
        EXPECT_TRUE(readFile(disk() + names[k]) == original(i).substr(k * kPiece, kPiece)) << names[k];
        expected.push_back(names[k]);
      }
    } else {
      expectPieces(disk(), names, original(i), kPiece);
      expected.insert(expected.end(), names.begin(), names.end());
    }
  }
  EXPECT_GE(kept, 1);
  expectExactly(disk(), expected);

  makeRoom();
  ASSERT_EQ(library().divide(source.path(), disk(), kPiece, 1), "");
  for (std::size_t i = 0; i < 3; ++i) expectPieces(disk(), pieceNames(stemOf(kFiles[i]), "bin", 5), original(i), kPiece);
  expectExactly(source.path(), {});
}

TEST_F(DiskFull, AssembleKeepsThePiecesOfEveryOutputThatDidNotFitAndCompletesOnceThereIsRoom) {
  TestDir source;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto names = pieceNames(stemOf(kFiles[i]), "bin", 5);
    for (std::size_t k = 0; k < names.size(); ++k) writeFile(source / names[k], original(i).substr(k * kPiece, kPiece));
  }

  const std::string result = library().assemble(source.path(), disk(), 1);
  EXPECT_TRUE(isFailureOf(result, "ASSEMBLEFILE")) << result;
  std::vector<std::string> expected{"ballast"};
  int kept = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(kFiles[i]);
    const auto names = pieceNames(stemOf(kFiles[i]), "bin", 5);
    if (fileExists(disk() + kFiles[i])) {
      EXPECT_TRUE(readFile(disk() + kFiles[i]) == original(i));
      expected.push_back(kFiles[i]);
    } else {
      ++kept;
      expectPieces(source.path(), names, original(i), kPiece);
    }
  }
  EXPECT_GE(kept, 1);
  expectExactly(disk(), expected);

  makeRoom();
  ASSERT_EQ(library().assemble(source.path(), disk(), 1), "");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(readFile(disk() + kFiles[i]) == original(i)) << kFiles[i];
  expectExactly(disk(), {"a.bin", "b.bin", "c.bin"});
  expectExactly(source.path(), {});
}

}  // namespace
}  // namespace testing_support
