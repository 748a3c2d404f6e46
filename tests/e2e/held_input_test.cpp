// While a call copies an input, the input is held: another program that tries to rewrite,
// rename or delete it mid-call is refused, the call completes, and nothing is lost. The
// other program tries at exact points inside the call (each time an output takes its
// name), so it tries mid-call for certain.
#include <gtest/gtest.h>

#include <thread>

#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

struct Attempts {
  BOOL rewrote = TRUE, renamed = TRUE, deleted = TRUE;
};

// Everything another Windows program might do to an input: write another file over it,
// rename it, delete it. Each must fail while the input is held.
Attempts meddleWith(const std::string& input, const std::string& other, const std::string& elsewhere) {
  Attempts attempts;
  attempts.rewrote = CopyFileA(other.c_str(), input.c_str(), FALSE);
  attempts.renamed = MoveFileA(input.c_str(), elsewhere.c_str());
  attempts.deleted = DeleteFileA(input.c_str());
  return attempts;
}

void expectAllRefused(const Attempts& attempts) {
  EXPECT_FALSE(attempts.rewrote) << "another program rewrote the input mid-call";
  EXPECT_FALSE(attempts.renamed) << "another program renamed the input mid-call";
  EXPECT_FALSE(attempts.deleted) << "another program deleted the input mid-call";
}

// Runs act() right after each output of the library's takes its name (a rename through
// its handle), while the inputs it was made of are still the call's.
class AfterEachOutput {
 public:
  explicit AfterEachOutput(std::function<void()> act)
      : patch_("SetFileInformationByHandle", When::After, [act](HANDLE, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID, DWORD) {
          if (kind == FileRenameInfo) act();
        }) {}

 private:
  AtImport<decltype(&SetFileInformationByHandle)> patch_;
};

TEST(HeldInputs, ADividedFileCannotBeChangedUntilItIsDeleted) {
  TestDir source, destination, aside;
  const Bytes original = patternBytes(1, 25);
  writeFile(source / "big.bin", original);
  writeFile(aside / "other", patternBytes(2, 100));
  std::vector<Attempts> attempts;
  std::string result;
  {
    // Once after each piece: while the file is being cut, and once it is all in pieces.
    AfterEachOutput meddling(
        [&] { attempts.push_back(meddleWith(source / "big.bin", aside / "other", aside / "moved")); });
    result = library().divide(source.path(), destination.path(), 10, 1);
  }
  ASSERT_EQ(result, "");
  const auto names = pieceNames("big.", "bin", 3);
  expectPieces(destination.path(), names, original, 10);
  expectExactly(destination.path(), names);
  expectExactly(source.path(), {});
  ASSERT_EQ(attempts.size(), names.size());
  for (std::size_t k = 0; k < attempts.size(); ++k) {
    SCOPED_TRACE("after piece " + std::to_string(k + 1));
    expectAllRefused(attempts[k]);
  }
  expectExactly(aside.path(), {"other"});
}

TEST(HeldInputs, EveryPieceOfASetIsHeldUntilTheWholeFileIsInPlace) {
  TestDir source, destination, aside;
  const auto names = pieceNames("a.", "x", 3);
  Bytes whole;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Bytes piece = patternBytes(static_cast<std::uint32_t>(k), k + 1 < names.size() ? 10 : 4);
    writeFile(source / names[k], piece);
    whole += piece;
  }
  writeFile(aside / "other", patternBytes(99, 100));
  std::vector<Attempts> attempts;
  std::string result;
  {
    // The joined file has just taken its name; no piece is deleted yet.
    AfterEachOutput meddling([&] {
      for (const std::string& name : names)
        attempts.push_back(meddleWith(source / name, aside / "other", aside / "moved"));
    });
    result = library().assemble(source.path(), destination.path(), 1);
  }
  ASSERT_EQ(result, "");
  EXPECT_TRUE(readFile(destination / "a.x") == whole) << "the joined file differs from its pieces";
  expectExactly(destination.path(), {"a.x"});
  expectExactly(source.path(), {});
  ASSERT_EQ(attempts.size(), names.size());
  for (std::size_t k = 0; k < attempts.size(); ++k) {
    SCOPED_TRACE(names[k]);
    expectAllRefused(attempts[k]);
  }
  expectExactly(aside.path(), {"other"});
}

// An assembly and a division meet in one directory: the divider would write pieces of
// another file under the very names the assembler is joining. The assembler holds its
// pieces, so the divider cannot replace them and keeps its source; neither loses a byte.
// The divider runs on a thread of its own while the assembler's output is written but not
// yet flushed, and the assembler waits for it there.
TEST(HeldInputs, ADividerCannotReplacePiecesThatAreBeingJoined) {
  TestDir shared, otherSource;
  const auto names = pieceNames("a.", "x", 3);
  Bytes whole;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Bytes piece = patternBytes(static_cast<std::uint32_t>(k), 10);
    writeFile(shared / names[k], piece);
    whole += piece;
  }
  const Bytes other = patternBytes(1000, 30);
  writeFile(otherSource / "a.x", other);
  std::string assembled, divided;
  int dividers = 0;
  {
    AtImport<decltype(&FlushFileBuffers)> meeting("FlushFileBuffers", When::Before, [&](HANDLE) {
      if (dividers++ > 0) return;  // the divider's own flushes
      std::thread divider([&] { divided = library().divide(otherSource.path(), shared.path(), 10, 1); });
      divider.join();
    });
    assembled = library().assemble(shared.path(), shared.path(), 1);
  }
  ASSERT_EQ(assembled, "");
  ASSERT_GT(dividers, 0) << "the assembler wrote no output";
  EXPECT_TRUE(readFile(shared / "a.x") == whole) << "the joined file differs from its pieces";
  EXPECT_EQ(divided, "Function DIVIDEFILE Error -> EFCreateError");
  EXPECT_TRUE(readFile(otherSource / "a.x") == other) << "the divider lost its source";
  expectExactly(shared.path(), {"a.x"});
}

}  // namespace
}  // namespace testing_support
