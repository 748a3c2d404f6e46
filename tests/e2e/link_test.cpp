// Links among the inputs: what a call may delete is an entry of the directory it was given,
// never what a link there points at. An input that is a link is read through it; with
// deletion asked for, the link itself goes where Windows can open it as the link it is
// (Windows can; Wine opens a link as its target whatever the flags), and otherwise the
// link and its target both stay, and the call says so. A directory given as the source or
// destination may itself be a link: that is the user's choice, and it is followed.
#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/unix.h"
#include "support/wide_files.h"

namespace testing_support {
namespace {

// A link from Linux, as Wine shows it: target is a Windows path, at too.
void link(const std::string& target, const std::string& at) {
  ASSERT_TRUE(runUnix("ln -s '" + unixPath(target) + "' '" + unixPath(at) + "'")) << at;
}

bool isLink(const std::string& path) { return runUnix("test -L '" + unixPath(path) + "'"); }

// The links go before the trees, whose removal would follow them.
void unlink(const std::string& path) { ASSERT_TRUE(runUnix("rm -f '" + unixPath(path) + "'")); }

TEST(Links, APieceThatIsALinkToAFileOutsideIsReadAndNeitherIsDeleted) {
  if (!underWine()) GTEST_SKIP() << "needs links made by a Linux program, under Wine";
  TestDir pieces, outside, joined;
  const Bytes one = patternBytes(1, 10), two = patternBytes(2, 10), three = patternBytes(3, 4);
  writeFile(pieces / "f.003001bin", one);
  writeFile(pieces / "f.003003bin", three);
  writeFile(outside / "keep.bin", two);
  link(outside / "keep.bin", pieces / "f.003002bin");

  EXPECT_EQ(library().assemble(pieces.path(), joined.path(), 1), "Function ASSEMBLEFILE Error -> EInOutError");
  expectExactly(joined.path(), {"f.bin"});
  EXPECT_TRUE(readFile(joined / "f.bin") == one + two + three);
  EXPECT_TRUE(readFile(outside / "keep.bin") == two);
  expectExactly(pieces.path(), {"f.003002bin"});
  EXPECT_TRUE(isLink(pieces / "f.003002bin"));
  unlink(pieces / "f.003002bin");
}

TEST(Links, ASourceThatIsALinkIsCutAndNeitherIsDeleted) {
  if (!underWine()) GTEST_SKIP() << "needs links made by a Linux program, under Wine";
  TestDir source, outside, cut;
  const Bytes original = patternBytes(4, 250), plain = patternBytes(5, 120);
  writeFile(outside / "big.bin", original);
  writeFile(source / "plain.bin", plain);
  link(outside / "big.bin", source / "big.bin");

  EXPECT_EQ(library().divide(source.path(), cut.path(), 100, 1), "Function DIVIDEFILE Error -> EInOutError");
  expectPieces(cut.path(), pieceNames("big.", "bin", 3), original, 100);
  expectPieces(cut.path(), pieceNames("plain.", "bin", 2), plain, 100);
  EXPECT_TRUE(readFile(outside / "big.bin") == original);
  expectExactly(source.path(), {"big.bin"});  // the file that is no link goes
  EXPECT_TRUE(isLink(source / "big.bin"));
  unlink(source / "big.bin");
}

// A link whose target is in the same directory: the target is an entry of its own, and
// the link's deletion never reaches it.
TEST(Links, ALinkToAFileBesideItIsNeverTheWayToDeleteThatFile) {
  if (!underWine()) GTEST_SKIP() << "needs links made by a Linux program, under Wine";
  TestDir pieces, joined;
  const Bytes notes = patternBytes(6, 30);
  writeFile(pieces / "notes.txt", notes);
  link(pieces / "notes.txt", pieces / "g.001001x");

  EXPECT_EQ(library().assemble(pieces.path(), joined.path(), 1), "Function ASSEMBLEFILE Error -> EInOutError");
  EXPECT_TRUE(readFile(joined / "g.x") == notes);
  EXPECT_TRUE(readFile(pieces / "notes.txt") == notes);
  expectExactly(pieces.path(), {"g.001001x", "notes.txt"});
  unlink(pieces / "g.001001x");
}

// Wine names a file without the dots and blanks its name ends in, wherever it says where a
// file is: a link whose target's path differs from the link's own only so is told apart
// by the names beside it, and neither is deleted. Three places such a target can be: beside
// the link, in a directory beside the source, and in the source itself when it is given by
// its trailing dot (in the \\?\ form, which takes names as they stand).
TEST(Links, ALinkToATwinThatDiffersByTrailingDotsIsNeverTheWayToDeleteIt) {
  if (!underWine()) GTEST_SKIP() << "needs links made by a Linux program, under Wine";
  const Bytes bytes = patternBytes(8, 30), first = patternBytes(10, 10);
  for (const char* end : {".", " ", "..", " ."}) {
    SCOPED_TRACE(std::string("ending in '") + end + "'");
    TestDir pieces, joined;
    writeFile(pieces / "f.002001x", first);
    // The twin is piece 2 of a set of its own ("f.x" and a dot), which lacks its piece 1.
    const std::string twin = std::string("f.002002x") + end;
    writeFile(pieces / "made", bytes);
    ASSERT_TRUE(runUnix("mv '" + unixPath(pieces / "made") + "' '" + unixPath(pieces.path()) + twin + "'"));
    // (The twin's Linux path spelt from its directory's: Wine's would drop the dot.)
    ASSERT_TRUE(runUnix("ln -s '" + unixPath(pieces.path()) + twin + "' '" + unixPath(pieces / "f.002002x") + "'"));
    EXPECT_EQ(library().assemble(pieces.path(), joined.path(), 1), "Function ASSEMBLEFILE Error -> EInOutError");
    EXPECT_TRUE(readFile(joined / "f.x") == first + bytes);
    EXPECT_TRUE(readFileW(widen("\\\\?\\" + pieces.path() + twin)) == bytes) << "the link's target is gone or changed";
    EXPECT_TRUE(isLink(pieces / "f.002002x"));
    EXPECT_FALSE(fileExists(pieces / "f.002001x"));
    unlink(pieces / "f.002002x");
  }

  // In a directory beside the source, named as the source but for a dot.
  TestDir root, out;
  ASSERT_TRUE(CreateDirectoryA((root / "d").c_str(), nullptr));
  writeFile(root / "made", bytes);
  ASSERT_TRUE(runUnix("mkdir '" + unixPath(root.path()) + "d.' && mv '" + unixPath(root / "made") + "' '" +
                      unixPath(root.path()) + "d./f.001001x'"));
  ASSERT_TRUE(runUnix("ln -s '" + unixPath(root.path()) + "d./f.001001x' '" + unixPath(root.path()) + "d/f.001001x'"));
  EXPECT_EQ(library().assemble(root / "d", out.path(), 1), "Function ASSEMBLEFILE Error -> EInOutError");
  EXPECT_TRUE(readFile(out / "f.x") == bytes);
  EXPECT_TRUE(runUnix("test -f '" + unixPath(root.path()) + "d./f.001001x'")) << "the link's target is gone";

  // The source given by its trailing dot, a link there to the file of that name in its
  // twin without the dot.
  TestDir cut;
  writeFile(root / "d\\victim.bin", patternBytes(9, 250));
  ASSERT_TRUE(runUnix("ln -s '" + unixPath(root.path()) + "d/victim.bin' '" + unixPath(root.path()) + "d./victim.bin'"));
  EXPECT_EQ(library().divide("\\\\?\\" + root.path() + "d.", cut.path(), 100, 1),
            "Function DIVIDEFILE Error -> EInOutError");
  expectPieces(cut.path(), pieceNames("victim.", "bin", 3), patternBytes(9, 250), 100);
  EXPECT_TRUE(readFile(root / "d\\victim.bin") == patternBytes(9, 250));
  ASSERT_TRUE(runUnix("find '" + unixPath(root.path()) + "' -type l -delete && rm -rf '" + unixPath(root.path()) + "d.'"));
}

TEST(Links, ADirectoryGivenThroughALinkIsFollowed) {
  if (!underWine()) GTEST_SKIP() << "needs links made by a Linux program, under Wine";
  TestDir root;
  ASSERT_TRUE(CreateDirectoryA((root / "real").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((root / "pieces").c_str(), nullptr));
  link(root / "real", root / "source");
  link(root / "pieces", root / "through");
  const Bytes original = patternBytes(7, 25);
  writeFile(root / "real\\m.bin", original);

  ASSERT_EQ(library().divide(root / "source", root / "through", 10, 1), "");
  expectExactly(root / "real\\", {});
  expectPieces(root / "pieces\\", pieceNames("m.", "bin", 3), original, 10);
  ASSERT_EQ(library().assemble(root / "through", root / "source", 1), "");
  expectExactly(root / "pieces\\", {});
  expectExactly(root / "real\\", {"m.bin"});
  EXPECT_TRUE(readFile(root / "real\\m.bin") == original);
  unlink(root / "source");
  unlink(root / "through");
}

}  // namespace
}  // namespace testing_support
