// The destination and the inputs change while a call runs: an output's name is taken by a
// file that must not be replaced, an input shrinks or grows behind the share modes. The
// call keeps every promise: no protected file is replaced, no input is deleted that is not
// what was copied, every failure is reported, and no temporary file is left. Each change
// is made at an exact point inside the call, so it is made mid-call for certain.
#include <gtest/gtest.h>

#include <memory>

#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/unix.h"

namespace testing_support {
namespace {

// Runs act() once, right after the call's first output took its name (a rename through
// its handle): the destination was listed long before, and the other outputs are to come.
class AfterTheFirstOutput {
 public:
  explicit AfterTheFirstOutput(std::function<void()> act)
      : patch_("SetFileInformationByHandle", When::After,
               [this, act](HANDLE, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID, DWORD) {
                 if (kind == FileRenameInfo && !done_) {
                   done_ = true;
                   act();
                 }
               }) {}
  bool done() const { return done_; }

 private:
  bool done_ = false;
  AtImport<decltype(&SetFileInformationByHandle)> patch_;
};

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
    TestDir source, destination;
    const Bytes original = patternBytes(1, 25), obstruction = patternBytes(2, 77);
    writeFile(source / "big.bin", original);
    const auto names = pieceNames("big.", "bin", 3);
    const std::string last = destination / names.back();
    if (obstacle.existedBefore) writeFile(last, obstruction);
    std::unique_ptr<ExclusiveLock> lock;
    std::string result;
    {
      AfterTheFirstOutput obstructing([&] {
        if (!obstacle.existedBefore) writeFile(last, obstruction);
        if (obstacle.attributes != 0) setAttributes(last, obstacle.attributes);
        else lock = std::make_unique<ExclusiveLock>(last);
      });
      result = library().divide(source.path(), destination.path(), 10, 1);
      ASSERT_TRUE(obstructing.done()) << "the call put no piece in place";
    }
    lock.reset();
    EXPECT_EQ(result, "Function DIVIDEFILE Error -> EFCreateError");
    EXPECT_TRUE(readFile(source / "big.bin") == original) << "the source was lost";
    EXPECT_TRUE(readFile(last) == obstruction) << "the protected file was replaced";
    // Every piece before the last is complete; there is no temporary file.
    expectExactly(destination.path(), names);
    for (std::size_t k = 0; k + 1 < names.size(); ++k)
      EXPECT_TRUE(readFile(destination / names[k]) == original.substr(k * 10, 10)) << names[k];
  }
}

// The bytes of the last output reach the disk (a flush, which can take seconds) before its
// name is looked at; a file of that name made hidden by another program as the flush ends
// is seen, and not replaced.
TEST(MidCall, AnOutputProtectedDuringTheFlushIsNotReplaced) {
  const struct {
    const char* label;
    bool divide;
  } cases[] = {{"DIVIDEFILE", true}, {"ASSEMBLEFILE", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDir source, destination;
    const Bytes original = patternBytes(1, 20), existing = patternBytes(2, 77);
    std::vector<std::string> inputs;
    std::string protectedName;
    if (c.divide) {
      inputs = {"big.bin"};
      writeFile(source / "big.bin", original);
      protectedName = "big.002002bin";
    } else {
      inputs = pieceNames("big.", "bin", 2);
      writeFile(source / inputs[0], original.substr(0, 10));
      writeFile(source / inputs[1], original.substr(10));
      protectedName = "big.bin";
    }
    writeFile(destination / protectedName, existing);
    // The flush of the output that is to take the protected name: a division's second.
    const int flushOfThatOutput = c.divide ? 2 : 1;
    int flushes = 0;
    std::string result;
    {
      AtImport<decltype(&FlushFileBuffers)> protecting("FlushFileBuffers", When::After, [&](HANDLE) {
        if (++flushes == flushOfThatOutput) setAttributes(destination / protectedName, FILE_ATTRIBUTE_HIDDEN);
      });
      result = c.divide ? library().divide(source.path(), destination.path(), 10, 1)
                        : library().assemble(source.path(), destination.path(), 1);
    }
    ASSERT_EQ(flushes, flushOfThatOutput) << "the call flushed another number of outputs";
    EXPECT_EQ(result, std::string("Function ") + c.label + " Error -> EFCreateError");
    EXPECT_TRUE(readFile(destination / protectedName) == existing) << "the protected file was replaced";
    expectExactly(source.path(), inputs);
    if (c.divide) expectExactly(destination.path(), {"big.002001bin", protectedName});
    else expectExactly(destination.path(), {protectedName});
  }
}

// What a program that ignores share modes does to an input mid-call, once its first piece
// is in place: it is reported, the input stays as that program left it, and no temporary
// file is left.
TEST(MidCall, AnInputChangedBehindTheShareModesIsReportedAndKept) {
  if (!underWine()) GTEST_SKIP() << "needs a program that ignores Windows share modes: a Linux one, under Wine";
  constexpr std::size_t kPiece = 4096;
  const struct {
    const char* label;
    const char* change;  // run on the input's Linux path
    std::size_t sizeAfter;
    const char* expected;
  } cases[] = {
      {"shrinks", "truncate -c -s 1000", 1000, "Function DIVIDEFILE Error -> EReadError"},
      {"grows", "printf 'more' >>", 3 * kPiece + 4, "Function DIVIDEFILE Error -> EInOutError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestDir source, destination;
    writeFile(source / "big.bin", patternBytes(1, 3 * kPiece));
    const std::string input = unixPath(source / "big.bin");
    std::string changed;
    std::string result;
    {
      AfterTheFirstOutput changing([&] {
        UnixJob job(std::string(c.change) + " '" + input + "' && echo changed");
        if (job.wait()) changed = job.output();
      });
      result = library().divide(source.path(), destination.path(), static_cast<int>(kPiece), 1);
    }
    ASSERT_EQ(changed, "changed\n") << "the input was not changed mid-call";
    EXPECT_EQ(result, c.expected);
    ASSERT_TRUE(fileExists(source / "big.bin")) << "an input that is not what was copied was deleted";
    EXPECT_EQ(readFile(source / "big.bin").size(), c.sizeAfter);
    for (const std::string& name : listNames(destination.path()))
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file was left: " << name;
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
