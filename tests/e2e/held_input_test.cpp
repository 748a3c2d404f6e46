// While a call copies an input, the input is held: another program that tries to rewrite,
// rename or delete it mid-call is refused, the call completes, and nothing is lost. The
// inputs are large enough that the call is still running when the other program tries;
// each test checks that it was, and retries with larger inputs if the machine was faster.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/library.h"
#include "support/midway.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

constexpr std::size_t kMiB = 1 << 20;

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

// Writes the pieces names into directory, of 1 MiB each but the first (firstSize), and
// returns the whole file they make.
Bytes writeSet(const TestDir& directory, const std::vector<std::string>& names, std::size_t firstSize) {
  Bytes whole;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Bytes piece = patternBytes(static_cast<std::uint32_t>(i), i == 0 ? firstSize : kMiB);
    writeFile(directory / names[i], piece);
    whole += piece;
  }
  return whole;
}

void expectAllRefused(const Attempts& attempts) {
  EXPECT_FALSE(attempts.rewrote) << "another program rewrote the input mid-call";
  EXPECT_FALSE(attempts.renamed) << "another program renamed the input mid-call";
  EXPECT_FALSE(attempts.deleted) << "another program deleted the input mid-call";
}

TEST(HeldInputs, ADividedFileCannotBeChangedUntilItIsDeleted) {
  bool tested = false;
  for (std::size_t mib = 64; mib <= 256 && !tested; mib *= 2) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    TestDir source, destination, aside;
    const Bytes original = patternBytes(1, mib * kMiB);
    writeFile(source / "big.bin", original);
    writeFile(aside / "other", patternBytes(2, 100));
    std::string result;
    Attempts attempts;
    tested = meddleMidway([&] { result = library().divide(source.path(), destination.path(), kMiB, 1); },
                          [&] { return sizeOfMatch(destination.path(), "big.*001bin") > 0; },
                          [&] { attempts = meddleWith(source / "big.bin", aside / "other", aside / "moved"); });
    ASSERT_EQ(result, "");
    const int count = static_cast<int>(mib);
    expectPieces(destination.path(), pieceNames("big.", "bin", count), original, kMiB);
    expectExactly(source.path(), {});
    if (!tested) continue;
    expectAllRefused(attempts);
    expectExactly(aside.path(), {"other"});
  }
  EXPECT_TRUE(tested) << "every call ended before the other program could try";
}

TEST(HeldInputs, EveryPieceOfASetIsHeldUntilTheWholeFileIsInPlace) {
  bool tested = false;
  for (int count = 64; count <= 256 && !tested; count *= 2) {
    SCOPED_TRACE(std::to_string(count) + " pieces");
    TestDir source, destination, aside;
    const auto names = pieceNames("a.", "x", count);
    const Bytes whole = writeSet(source, names, 12 * 1024);
    writeFile(aside / "other", patternBytes(99, 100));
    std::string result;
    Attempts attempts;
    // Once the output holds more than the first piece, the first piece is copied and
    // its bytes are where only this call's own handle on it can vouch for them.
    tested = meddleMidway([&] { result = library().assemble(source.path(), destination.path(), 1); },
                          [&] { return temporaryOutputSize(destination.path()) > 12 * 1024; },
                          [&] { attempts = meddleWith(source / names[0], aside / "other", aside / "moved"); });
    ASSERT_EQ(result, "");
    EXPECT_TRUE(readFile(destination / "a.x") == whole) << "the joined file differs from its pieces";
    expectExactly(destination.path(), {"a.x"});
    expectExactly(source.path(), {});
    if (!tested) continue;
    expectAllRefused(attempts);
    expectExactly(aside.path(), {"other"});
  }
  EXPECT_TRUE(tested) << "every call ended before the other program could try";
}

// An assembly and a division meet in one directory: the divider would write pieces of
// another file under the very names the assembler is joining. The assembler holds its
// pieces, so the divider cannot replace them and keeps its source; neither loses a byte.
TEST(HeldInputs, ADividerCannotReplacePiecesThatAreBeingJoined) {
  bool tested = false;
  for (int count = 64; count <= 256 && !tested; count *= 2) {
    SCOPED_TRACE(std::to_string(count) + " pieces");
    TestDir shared, otherSource;
    const Bytes whole = writeSet(shared, pieceNames("a.", "x", count), kMiB);
    const Bytes other = patternBytes(1000, static_cast<std::size_t>(count) * kMiB);
    writeFile(otherSource / "a.x", other);
    std::string assembled, divided;
    tested = meddleMidway([&] { assembled = library().assemble(shared.path(), shared.path(), 1); },
                          [&] { return temporaryOutputSize(shared.path()) > 0; },
                          [&] { divided = library().divide(otherSource.path(), shared.path(), kMiB, 1); });
    ASSERT_EQ(assembled, "");
    EXPECT_TRUE(readFile(shared / "a.x") == whole) << "the joined file differs from its pieces";
    if (!tested) continue;
    EXPECT_EQ(divided, "Function DIVIDEFILE Error -> EFCreateError");
    EXPECT_TRUE(readFile(otherSource / "a.x") == other) << "the divider lost its source";
    expectExactly(shared.path(), {"a.x"});
  }
  EXPECT_TRUE(tested) << "every assembly ended before the divider could try";
}

}  // namespace
}  // namespace testing_support
