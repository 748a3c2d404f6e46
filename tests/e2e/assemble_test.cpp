// ASSEMBLEFILE end to end: which sets are complete, what gets written and deleted.
#include <gtest/gtest.h>

#include <map>

#include "support/files.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// Joins sets of numbered pieces and compares the outputs and the leftover source files with what
// is expected. Most situations are rows of kCases, which DirectoryFixtures runs with flag 0 and
// flag 1 in fresh directories. makeFiles writes the sources and returns their bytes by name, and
// joined builds the expected output from that map, so the expectation does not depend on the
// library. The remaining tests cover a shared directory, an output that already exists, and a
// divide followed by an assemble.
struct SourceFile {
  std::string name;
  std::size_t size;
};

// An empty list of sources means that the output must exist with 0 bytes.
struct Output {
  std::string name;
  std::vector<std::string> from;  // source files joined, in this order
};

// A row that leaves out the last member expects "", the reply of a successful call. Sets that are
// merely incomplete count as success too; only the row with two sets of one name sets an error.
struct Case {
  const char* label;
  std::vector<SourceFile> files;
  std::vector<Output> outputs;
  std::vector<std::string> keptWithFlag1;  // source names left after a call with flag 1
  const char* result = "";
};

// Six digits sit after a dot or at the start of the name: three for the count, three for the
// index. "movie.003002avi" is piece 2 of 3 of "movie.avi", and "002001README" is piece 1 of 2 of
// "README". A set is joined only if each index from 1 to the count is there under the same count,
// with the same letter case and without an empty piece. Index 0 is not data: "x.003000y" is left
// out of "x.y" and outlives flag 1.
const Case kCases[] = {
    {"worked example, pieces in any order",
     {{"movie.003002avi", 100}, {"movie.003001avi", 100}, {"movie.003003avi", 50}, {"notes.txt", 20}},
     {{"movie.avi", {"movie.003001avi", "movie.003002avi", "movie.003003avi"}}},
     {"notes.txt"}},
    {"a lone set of one", {{"data.001001x", 33}}, {{"data.x", {"data.001001x"}}}, {}},
    {"a name without a dot", {{"002002README", 3}, {"002001README", 7}},
     {{"README", {"002001README", "002002README"}}}, {}},
    {"a stray index above the count", {{"x.003004y", 10}}, {}, {"x.003004y"}},
    {"an index-0 trigger stays",
     {{"x.003000y", 5}, {"x.003001y", 10}, {"x.003002y", 10}, {"x.003003y", 4}},
     {{"x.y", {"x.003001y", "x.003002y", "x.003003y"}}},
     {"x.003000y"}},
    {"a missing piece", {{"movie.003001avi", 10}, {"movie.003003avi", 10}}, {},
     {"movie.003001avi", "movie.003003avi"}},
    {"a piece of 0 bytes", {{"e.002001f", 0}, {"e.002002f", 10}}, {}, {"e.002001f", "e.002002f"}},
    {"letter case differs", {{"movie.002001avi", 10}, {"MOVIE.002002AVI", 10}}, {},
     {"MOVIE.002002AVI", "movie.002001avi"}},
    {"count 0 gives an empty file", {{"x.000000y", 8}, {"000000abc", 3}},
     {{"x.y", {}}, {"abc", {}}},
     {"000000abc", "x.000000y"}},
    // The call never replaces its own output: the set met first is joined, the other stays
    // whole, and the host is told.
    {"two sets of one name: the first is joined, the other kept",
     {{"a.002001b", 10}, {"a.002002b", 10}, {"a.003001b", 9}, {"a.003002b", 9}, {"a.003003b", 9}},
     {{"a.b", {"a.002001b", "a.002002b"}}},
     {"a.003001b", "a.003002b", "a.003003b"},
     "Function ASSEMBLEFILE Error -> EFCreateError"},
    {"count fields disagree", {{"a.003001b", 10}, {"a.002002b", 10}, {"a.003003b", 10}}, {},
     {"a.002002b", "a.003001b", "a.003003b"}},
    {"several sets and other files",
     {{"p.002001q", 10}, {"p.002002q", 1}, {"r.001001s.t", 4}, {"plain.bin", 30}, {"photo.123456.jpg", 9}},
     {{"p.q", {"p.002001q", "p.002002q"}}, {"r.s.t", {"r.001001s.t"}}},
     {"photo.123456.jpg", "plain.bin"}},
};

// The directory must end in a separator, since names are appended directly. Seeds count up from
// 100, so pieces of equal size still get different seeds and a join in the wrong order can be
// noticed.
std::map<std::string, Bytes> makeFiles(const std::string& directory, const std::vector<SourceFile>& files) {
  std::map<std::string, Bytes> contents;
  std::uint32_t seed = 100;
  for (const SourceFile& file : files) {
    contents[file.name] = patternBytes(seed++, file.size);
    writeFile(directory + file.name, contents[file.name]);
  }
  return contents;
}

// at() throws for a name that is not among the row's files, so a typing error in the table fails
// the test instead of shortening the expected bytes.
Bytes joined(const std::map<std::string, Bytes>& contents, const std::vector<std::string>& names) {
  Bytes whole;
  for (const std::string& name : names) whole += contents.at(name);
  return whole;
}

// A failed ASSERT leaves only this helper: the row's later outputs go unchecked, but the calling
// test carries on with its directory listings.
void expectOutputs(const std::string& directory, const std::vector<Output>& outputs,
                   const std::map<std::string, Bytes>& contents) {
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.name);
    ASSERT_TRUE(fileExists(directory + output.name));
    EXPECT_TRUE(readFile(directory + output.name) == joined(contents, output.from)) << "output bytes differ";
  }
}

std::vector<std::string> namesOf(const std::vector<Output>& outputs) {
  std::vector<std::string> names;
  for (const Output& output : outputs) names.push_back(output.name);
  return names;
}

TEST(Assemble, DirectoryFixtures) {
  for (const Case& c : kCases) {
    for (std::int32_t flag : {0, 1}) {
      SCOPED_TRACE(std::string(c.label) + ", flag " + std::to_string(flag));
      // New directories for each flag, because the call with flag 1 deletes pieces.
      TestDir source, destination;
      const auto contents = makeFiles(source.path(), c.files);
      ASSERT_EQ(library().assemble(source.path(), destination.path(), flag), c.result);
      expectOutputs(destination.path(), c.outputs, contents);
      expectExactly(destination.path(), namesOf(c.outputs));

      // The table lists survivors for flag 1 only. With flag 0 nothing may be deleted, so the list
      // is replaced by all the row's files.
      std::vector<std::string> kept = c.keptWithFlag1;
      if (flag == 0) {
        kept.clear();
        for (const SourceFile& file : c.files) kept.push_back(file.name);
      }
      expectExactly(source.path(), kept);
      for (const std::string& name : kept) EXPECT_TRUE(readFile(source / name) == contents.at(name)) << name;
    }
  }
}

// The output appears among its own pieces: flag 1 must remove the two pieces but neither the new
// "m.n" nor the unrelated file.
TEST(Assemble, SourceMayBeTheDestination) {
  TestDir dir;
  const auto contents = makeFiles(dir.path(), {{"m.002002n", 5}, {"m.002001n", 10}, {"other.txt", 3}});
  ASSERT_EQ(library().assemble(dir.path(), dir.path(), 1), "");
  EXPECT_TRUE(readFile(dir / "m.n") == contents.at("m.002001n") + contents.at("m.002002n"));
  expectExactly(dir.path(), {"m.n", "other.txt"});
}

TEST(Assemble, ReplacesAnOrdinaryExistingOutput) {
  TestDir source, destination;
  const auto contents = makeFiles(source.path(), {{"m.002001n", 10}, {"m.002002n", 5}});
  // The older file has 500 bytes and the joined one 15, so a tail left over from the old content
  // would show.
  writeFile(destination / "m.n", patternBytes(7, 500));
  ASSERT_EQ(library().assemble(source.path(), destination.path(), 0), "");
  EXPECT_TRUE(readFile(destination / "m.n") == contents.at("m.002001n") + contents.at("m.002002n"));
  expectExactly(destination.path(), {"m.n"});
}

// Divide, then assemble: every file comes back byte for byte, whatever its name and size.
// (No name starting with "." here: Wine reports such files as hidden, and a hidden file
// is rightly never replaced when the same directory is both source and destination.)
TEST(RoundTrip, EveryFileComesBack) {
  const std::size_t kPiece = 64;
  // Sizes lie around multiples of 64. Files of 0, 1 and 64 bytes are not cut; 65 gives pieces of
  // 64 and 1, 192 exactly three, and 193 a fourth of 1 byte. The 763 bytes of "twelve.x" need 12
  // pieces, which takes the index to two digits. "looks.like.002001x" is itself named like a
  // piece, yet has to be cut and restored as an ordinary file.
  const SourceFile files[] = {
      {"plain", 1000},
      {"several.dots.in.it", 129},
      {"zero.bytes", 0},
      {"one.byte", 1},
      {"exact.x", kPiece},
      {"two.pieces", kPiece + 1},
      {"triple.x", 3 * kPiece},
      {"triple.plus", 3 * kPiece + 1},
      {"looks.like.002001x", 150},
      {"twelve.x", 12 * kPiece - 5},
  };
  for (bool sameDirectory : {false, true}) {
    for (std::int32_t flag : {0, 1}) {
      SCOPED_TRACE(std::string(sameDirectory ? "same directory" : "two directories") + ", flag " +
                   std::to_string(flag));
      TestDir original, pieces, restored;
      std::map<std::string, Bytes> contents;
      std::uint32_t seed = 500;
      for (const SourceFile& file : files) {
        contents[file.name] = patternBytes(seed++, file.size);
        writeFile(original / file.name, contents[file.name]);
      }
      // In the same-directory run originals, pieces and outputs all share one directory, and the
      // other two stay unused.
      const std::string pieceDir = sameDirectory ? original.path() : pieces.path();
      const std::string outDir = sameDirectory ? original.path() : restored.path();
      ASSERT_EQ(library().divide(original.path(), pieceDir, static_cast<std::int32_t>(kPiece), flag), "");
      ASSERT_EQ(library().assemble(pieceDir, outDir, flag), "");

      for (const auto& [name, bytes] : contents) {
        // Only files larger than one piece travel through the pieces; the others must still be
        // where they were written.
        const std::string where = (bytes.size() > kPiece ? outDir : original.path()) + name;
        EXPECT_TRUE(fileExists(where) && readFile(where) == bytes) << name << " did not come back";
      }
      // Exact listings are checked for flag 1 alone, since with flag 0 the inputs and the pieces
      // stay behind as well.
      if (flag == 1) {
        std::vector<std::string> all;
        for (const auto& [name, bytes] : contents) all.push_back(name);
        if (sameDirectory) {
          expectExactly(original.path(), all);
        } else {
          std::vector<std::string> small, large;
          // The conditional picks the vector to append to; a file of exactly 64 bytes counts as
          // small.
          for (const auto& [name, bytes] : contents) (bytes.size() > kPiece ? large : small).push_back(name);
          expectExactly(original.path(), small);
          expectExactly(pieces.path(), {});
          expectExactly(restored.path(), large);
        }
      }
    }
  }
}

}  // namespace
}  // namespace testing_support
