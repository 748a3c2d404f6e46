// The steps every proof takes part in (proofs/steps.h), with a proof of the test's own
// beside the checksum file: who deletes is decided by what every proof stands for, never
// by which kinds take part, so a third kind needs no flag.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "proofs/checksums/checksum_proof.h"
#include "proofs/steps.h"
#include "sets/plan.h"
#include "support/files.h"

namespace piecetool {
namespace {

using testing_support::Bytes;
using testing_support::fileExists;
using testing_support::patternBytes;
using testing_support::readFile;
using testing_support::TestDir;
using testing_support::writeFile;

// A proof that stands only for the files it is told of, and says what it was asked.
class PartialProof : public Proof {
 public:
  explicit PartialProof(std::set<std::wstring> standsFor) : standsFor_(std::move(standsFor)) {}

  // Deletes nothing itself: it records the cuts in the order given and the names it may delete,
  // then returns those cuts it stands for. A name in standsFor_ that is not among the cuts is not
  // returned.
  std::set<std::wstring> makeAfterCut(const CallDirectories&, const std::vector<PlannedCut>& cuts,
                                      const std::set<std::wstring>& deleting, Findings&) override {
    for (const PlannedCut& cut : cuts) seen.push_back(cut.name);
    deletingAsked = deleting;
    std::set<std::wstring> made;
    for (const PlannedCut& cut : cuts)
      if (standsFor_.count(cut.name) != 0) made.insert(cut.name);
    return made;
  }
  bool presentFor(const std::vector<PieceSet>&, const std::vector<FileEntry>&) const override { return true; }
  // A joined file outside standsFor_ is both put in disproven and reported. With standsFor_
  // {b.bin} and joins of a.bin and b.bin, only a.bin is added, with the problem "a.bin:
  // disproven".
  void checkJoinedFiles(const CallDirectories&, const std::vector<PieceSet>& joins, std::set<std::wstring>& disproven,
                        std::vector<std::wstring>& problems) override {
    for (const PieceSet& set : joins)
      if (standsFor_.count(set.outputName()) == 0) {
        disproven.insert(set.outputName());
        problems.push_back(set.outputName() + L": disproven");
      }
  }
  // Only notes the name, so a test can tell for which sets the removal step was reached; no file
  // is touched here.
  void removeWithPieces(const CallDirectories&, const PieceSet& set, std::vector<std::wstring>&) override {
    removedWith.push_back(set.outputName());
  }
  void afterJoins(const CallDirectories&, bool deleting, Findings&) override {
    afterJoinsDeleting = deleting;
  }

  // A vector, not a set, because the order in which the cuts arrive is itself checked.
  std::vector<std::wstring> seen, removedWith;
  std::set<std::wstring> deletingAsked;
  // Starts false, so finding it true shows that afterJoins was called, and with deletion on.
  bool afterJoinsDeleting = false;

 private:
  std::set<std::wstring> standsFor_;
};

// Two files of 2500 bytes in src, each cut into three pieces of 1 KiB in pieces.
struct TwoCuts {
  TestDir src, pieces;
  Bytes a = patternBytes(1, 2500), b = patternBytes(2, 2500);
  CallDirectories call;
  // The sources and their pieces are both on disk before any step runs, as if the cut had just
  // ended.
  TwoCuts() {
    writeFile(src / "a.bin", a);
    writeFile(src / "b.bin", b);
    // The first pair is spelled out so that the braced list has a type; the second follows it.
    for (const auto& [stem, bytes] : {std::pair<std::string, const Bytes*>{"a", &a}, {"b", &b}})
      for (int index = 1; index <= 3; ++index)
        writeFile(pieces / (stem + ".00300" + std::to_string(index) + "bin"), bytes->substr((index - 1) * 1024, 1024));
    call.source = libraryDirectory(src.path());
    call.destination = libraryDirectory(pieces.path());
  }
  // Lists the source directory anew at each call, so it must run while the sources are still
  // there. The 1024 has to match the piece size written in the constructor.
  std::vector<PlannedCut> cuts() const { return plannedCuts(listDirectory(call.source), 1024); }
};

TEST(StepsAfterCut, TheLastProofDeletesOnlyWhatEveryProofStandsFor) {
  TwoCuts cut;
  PartialProof first({L"b.bin"});
  ChecksumProof checksums(nullptr);
  Findings findings;
  // The order of the list matters: the checksum proof comes last, so it is the one that may
  // delete, and by then the first has stood for b.bin only.
  makeAfterCut({&first, &checksums}, cut.call, cut.cuts(), true, findings);
  EXPECT_EQ(findings.problems, std::vector<std::wstring>());
  EXPECT_TRUE(first.deletingAsked.empty()) << "a proof before the last deletes nothing";
  EXPECT_TRUE(fileExists(cut.src / "a.bin")) << "the first proof does not stand for a.bin";
  // Being there is not enough: the source that stays must also keep its bytes.
  EXPECT_EQ(readFile(cut.src / "a.bin"), cut.a);
  EXPECT_FALSE(fileExists(cut.src / "b.bin")) << "both proofs stand for b.bin";
  // The checksum file is written for both: it is made whatever the other proof came to.
  EXPECT_TRUE(fileExists(cut.pieces / "a.bin.sha256"));
  EXPECT_TRUE(fileExists(cut.pieces / "b.bin.sha256"));
}

TEST(StepsAfterCut, EachProofIsGivenFirstWhatTheOnesBeforeItStandFor) {
  TwoCuts cut;
  PartialProof first({L"b.bin"}), second({L"a.bin", L"b.bin"});
  Findings findings;
  makeAfterCut({&first, &second}, cut.call, cut.cuts(), true, findings);
  EXPECT_EQ(first.seen, (std::vector<std::wstring>{L"a.bin", L"b.bin"}));
  // The first proof stands for b.bin, so b.bin moves ahead of a.bin, though the listing has them
  // the other way round.
  EXPECT_EQ(second.seen, (std::vector<std::wstring>{L"b.bin", L"a.bin"}));
  // The second proof stands for a.bin too, but may delete only b.bin, which the first has already
  // vouched for.
  EXPECT_EQ(second.deletingAsked, (std::set<std::wstring>{L"b.bin"}));
}

TEST(StepsAfterCut, WithoutDeletionNoProofIsAskedToDelete) {
  TwoCuts cut;
  PartialProof only({L"a.bin", L"b.bin"});
  Findings findings;
  makeAfterCut({&only}, cut.call, cut.cuts(), false, findings);
  // As the only proof it is also the last, the place where deletion would be asked for; the empty
  // set therefore comes from the false passed above.
  EXPECT_TRUE(only.deletingAsked.empty());
  EXPECT_TRUE(fileExists(cut.src / "a.bin"));
  EXPECT_TRUE(fileExists(cut.src / "b.bin"));
}

// The pieces of a.bin and b.bin in src, and both joined in joined, as ASSEMBLEFILE left them.
struct TwoJoins {
  // Built before the constructor body runs, which copies its bytes and takes over its pieces
  // directory.
  TwoCuts cut;
  TestDir joined;
  CallDirectories call;
  TwoJoins() {
    writeFile(joined / "a.bin", cut.a);
    writeFile(joined / "b.bin", cut.b);
    // The direction turns round: the directory the cut wrote its pieces to is the one the join
    // reads from.
    call.source = cut.call.destination;
    call.destination = libraryDirectory(joined.path());
  }
  std::vector<PieceSet> joins() const { return plannedJoins(listDirectory(call.source)); }
  // True only while all three pieces are there. False may mean that just one is gone, so the tests
  // of removal look at single pieces by name instead.
  bool piecesOf(const std::string& stem) const {
    for (int index = 1; index <= 3; ++index)
      if (!fileExists(cut.pieces / (stem + ".00300" + std::to_string(index) + "bin"))) return false;
    return true;
  }
};

TEST(StepsAfterJoin, PiecesGoOnlyWhereNoProofFindsTheJoinedFileWrong) {
  TwoJoins join;
  PartialProof partial({L"b.bin"});
  ChecksumProof checksums(nullptr);
  // Planned once, before anything is removed, and the same sets go to both steps below.
  const std::vector<PieceSet> joins = join.joins();
  ASSERT_EQ(joins.size(), 2u);
  Findings findings;
  // Runs before finishJoins, while the pieces are all there. The fixture writes no checksum files,
  // and the single problem expected below shows that this proof reports nothing about that.
  checksums.checkBeforeJoin(join.call.source, joins, findings);
  finishJoins({&partial, &checksums}, join.call, joins, true, nullptr, findings);
  EXPECT_EQ(findings.problems, std::vector<std::wstring>{L"a.bin: disproven"});
  EXPECT_TRUE(join.piecesOf("a")) << "a.bin is disproven: its pieces stay";
  EXPECT_FALSE(fileExists(join.cut.pieces / "b.003001bin"));
  EXPECT_FALSE(fileExists(join.cut.pieces / "b.003003bin"));
  EXPECT_EQ(partial.removedWith, std::vector<std::wstring>{L"b.bin"});
  // One disproven file does not turn deletion off for the closing step: it is still told true.
  EXPECT_TRUE(partial.afterJoinsDeleting);
}

TEST(StepsAfterJoin, WithoutDeletionEveryPieceStays) {
  TwoJoins join;
  // The proof stands for both files, so nothing is disproven and only the false passed to
  // finishJoins keeps the pieces.
  PartialProof partial({L"a.bin", L"b.bin"});
  Findings findings;
  finishJoins({&partial}, join.call, join.joins(), false, nullptr, findings);
  EXPECT_TRUE(findings.problems.empty());
  EXPECT_TRUE(join.piecesOf("a"));
  EXPECT_TRUE(join.piecesOf("b"));
  EXPECT_TRUE(partial.removedWith.empty());
}

TEST(StepsAfterJoin, PiecesThatDoNotMakeTheJoinedFileStay) {
  TwoJoins join;
  // The length stays 2500 and only the seed differs, so the size alone cannot give the difference
  // away.
  writeFile(join.joined / "b.bin", patternBytes(3, 2500));  // not what the pieces make
  // The proof accepts b.bin as well, so the problem expected below comes from comparing the pieces
  // with the joined file, not from a proof.
  PartialProof partial({L"a.bin", L"b.bin"});
  Findings findings;
  finishJoins({&partial}, join.call, join.joins(), true, nullptr, findings);
  EXPECT_EQ(findings.problems,
            std::vector<std::wstring>{L"b.bin: the pieces do not make the joined file; they are kept"});
  EXPECT_FALSE(fileExists(join.cut.pieces / "a.003002bin"));
  EXPECT_TRUE(join.piecesOf("b"));
  // The mismatch in b.bin holds back its own set only; a.bin still goes through removal.
  EXPECT_EQ(partial.removedWith, std::vector<std::wstring>{L"a.bin"});
}

}  // namespace
}  // namespace piecetool
