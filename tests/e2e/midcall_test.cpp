// The destination and the inputs change while a call runs: an output's name is taken by a
// file that must not be replaced, an input shrinks or grows behind the share modes. The
// call keeps every promise: no protected file is replaced, no input is deleted that is not
// what was copied, every failure is reported, and no temporary file is left.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/midway.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/unix.h"

namespace testing_support {
namespace {

constexpr std::size_t kMiB = 1 << 20;

// The ways a file can come to stand in the way of the last piece after the call listed
// its destination: it appears read-only, hidden, or held open by another program; or it
// was there, ordinary, and has been made read-only meanwhile.
struct LateObstacle {
  const char* label;
  bool existedBefore;
  DWORD attributes;  // 0: held open instead
};
const LateObstacle kLateObstacles[] = {
    {"appears read-only", false, FILE_ATTRIBUTE_READONLY},
    {"appears hidden", false, FILE_ATTRIBUTE_HIDDEN},
    {"appears held open", false, 0},
    {"turns read-only", true, FILE_ATTRIBUTE_READONLY},
};

TEST(MidCall, AProtectedOutputThatAppearsAfterTheListingIsNotReplaced) {
  for (const LateObstacle& obstacle : kLateObstacles) {
    SCOPED_TRACE(obstacle.label);
    bool tested = false;
    for (int count = 64; count <= 256 && !tested; count *= 2) {
      TestDir source, destination;
      const Bytes original = patternBytes(1, static_cast<std::size_t>(count) * kMiB);
      const Bytes obstruction = patternBytes(2, 77);
      writeFile(source / "big.bin", original);
      const std::string last = destination / pieceNames("big.", "bin", count).back();
      if (obstacle.existedBefore) writeFile(last, obstruction);
      std::unique_ptr<ExclusiveLock> lock;
      std::string result;
      bool placed = false;
      tested = meddleMidway([&] { result = library().divide(source.path(), destination.path(), kMiB, 1); },
                            [&] { return sizeOfMatch(destination.path(), "big.*001bin") > 0; },
                            [&] {
                              if (!obstacle.existedBefore) {
                                HANDLE file = CreateFileA(last.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr);
                                if (file == INVALID_HANDLE_VALUE) return;  // the call got there first
                                DWORD written = 0;
                                WriteFile(file, obstruction.data(), static_cast<DWORD>(obstruction.size()), &written,
                                          nullptr);
                                CloseHandle(file);
                              }
                              if (obstacle.attributes != 0) setAttributes(last, obstacle.attributes);
                              else lock = std::make_unique<ExclusiveLock>(last);
                              placed = true;
                            });
      lock.reset();
      tested = tested && placed;
      if (!tested) continue;
      EXPECT_EQ(result, "Function DIVIDEFILE Error -> EFCreateError");
      EXPECT_TRUE(readFile(source / "big.bin") == original) << "the source was lost";
      EXPECT_TRUE(readFile(last) == obstruction) << "the protected file was replaced";
      // Every piece before the last is complete; there is no temporary file.
      auto names = pieceNames("big.", "bin", count);
      expectExactly(destination.path(), names);
      names.pop_back();
      for (std::size_t k = 0; k < names.size(); ++k)
        ASSERT_TRUE(readFile(destination / names[k]) == original.substr(k * kMiB, kMiB)) << names[k];
    }
    EXPECT_TRUE(tested) << "every call ended before the obstacle was in place";
  }
}

// The bytes of the last output reach the disk (a flush, which can take seconds) before its
// name is looked at; a file of that name made hidden by another program while the flush
// runs is seen, and not replaced. The other program acts once the temporary output holds
// every byte, and the case counts only when the temporary was still there afterwards, so
// that the rename had not happened yet.
TEST(MidCall, AnOutputProtectedDuringTheFlushIsNotReplaced) {
  const struct {
    const char* label;
    bool divide;
  } cases[] = {{"DIVIDEFILE", true}, {"ASSEMBLEFILE", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool tested = false;
    for (std::size_t mib = 64; mib <= 256 && !tested; mib *= 2) {
      TestDir source, destination;
      const std::size_t half = mib / 2 * kMiB;
      const Bytes original = patternBytes(1, 2 * half), existing = patternBytes(2, 77);
      std::vector<std::string> inputs;
      std::string protectedName;
      if (c.divide) {
        inputs = {"big.bin"};
        writeFile(source / "big.bin", original);
        protectedName = "big.002002bin";
      } else {
        inputs = pieceNames("big.", "bin", 2);
        writeFile(source / inputs[0], original.substr(0, half));
        writeFile(source / inputs[1], original.substr(half));
        protectedName = "big.bin";
      }
      writeFile(destination / protectedName, existing);
      const long long lastSize = static_cast<long long>(c.divide ? half : 2 * half);
      std::string result;
      bool beforeRename = false;
      tested = meddleMidway(
          [&] {
            result = c.divide ? library().divide(source.path(), destination.path(), static_cast<int>(half), 1)
                              : library().assemble(source.path(), destination.path(), 1);
          },
          [&] {
            return temporaryOutputSize(destination.path()) == lastSize &&
                   (!c.divide || sizeOfMatch(destination.path(), "big.002001bin") > 0);
          },
          [&] {
            setAttributes(destination / protectedName, FILE_ATTRIBUTE_HIDDEN);
            beforeRename = temporaryOutputSize(destination.path()) == lastSize;
          });
      tested = tested && beforeRename;
      if (!tested) continue;
      EXPECT_EQ(result, std::string("Function ") + c.label + " Error -> EFCreateError");
      EXPECT_TRUE(readFile(destination / protectedName) == existing) << "the protected file was replaced";
      for (const std::string& input : inputs) EXPECT_TRUE(fileExists(source / input)) << input << " was deleted";
      expectExactly(source.path(), inputs);
      if (c.divide) expectExactly(destination.path(), {"big.002001bin", protectedName});
      else expectExactly(destination.path(), {protectedName});
    }
    EXPECT_TRUE(tested) << "every flush ended before the file was protected";
  }
}

// What a program that ignores share modes does to an input mid-call: it is reported, the
// input stays as that program left it, and no temporary file is left. The Linux program
// waits for the first piece itself, so it acts within a moment of the call's start.
TEST(MidCall, AnInputChangedBehindTheShareModesIsReportedAndKept) {
  if (!underWine()) GTEST_SKIP() << "needs a program that ignores Windows share modes: a Linux one, under Wine";
  const struct {
    const char* label;
    const char* change;  // run on the input's Linux path
    const char* expected;
  } cases[] = {
      {"shrinks", "truncate -c -s 1000", "Function DIVIDEFILE Error -> EReadError"},
      {"grows", "printf 'more' >>", "Function DIVIDEFILE Error -> EInOutError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    bool tested = false;
    for (int count = 64; count <= 256 && !tested; count *= 2) {
      TestDir source, destination;
      writeFile(source / "big.bin", patternBytes(1, static_cast<std::size_t>(count) * kMiB));
      const std::string input = unixPath(source / "big.bin");
      const std::string firstPiece = unixPath(destination / pieceNames("big.", "bin", count).front());
      UnixJob job("while [ ! -e '" + firstPiece + "' ]; do sleep 0.001; done; [ -e '" + input + "' ] && " +
                  c.change + " '" + input + "' && echo changed");
      const std::string result = library().divide(source.path(), destination.path(), kMiB, 1);
      ASSERT_TRUE(job.wait());
      tested = job.output() == "changed\n" && result != "";
      if (!tested) continue;
      EXPECT_EQ(result, c.expected);
      EXPECT_TRUE(fileExists(source / "big.bin")) << "an input that is not what was copied was deleted";
      for (const std::string& name : listNames(destination.path()))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file was left: " << name;
    }
    EXPECT_TRUE(tested) << "every call ended before the input was changed";
  }
}

// With a destination of 235 characters the full path of an existing read-only piece is
// longer than MAX_PATH: it must still be seen, and not replaced.
TEST(MidCall, AProtectedPieceBeyondMaxPathIsNotReplaced) {
  TestDir source, root;
  std::string destination = root.path();
  while (destination.size() < 234) destination += std::string(std::min<std::size_t>(234 - destination.size(), 100), 'd') + "\\";
  std::string built = root.path();
  for (std::size_t at = root.path().size(); at < destination.size();) {
    const std::size_t slash = destination.find('\\', at);
    built = destination.substr(0, slash);
    ASSERT_TRUE(CreateDirectoryA(built.c_str(), nullptr)) << built;
    at = slash + 1;
  }
  const std::string name = std::string(30, 'p') + ".bin";
  const Bytes original = patternBytes(1, 25), existing = patternBytes(2, 7);
  writeFile(source / name, original);
  const std::wstring piece = std::wstring(L"\\\\?\\") + std::wstring(destination.begin(), destination.end()) +
                             std::wstring(30, L'p') + L".003002bin";
  HANDLE file = CreateFileW(piece.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, existing.data(), static_cast<DWORD>(existing.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(SetFileAttributesW(piece.c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(library().divide(source.path(), destination, 10, 1), "Function DIVIDEFILE Error -> EFCreateError");
  EXPECT_TRUE(readFile(source / name) == original);
  EXPECT_EQ(GetFileAttributesW(piece.c_str()) & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

}  // namespace
}  // namespace testing_support
