// What a call deletes of its own accord is only what a stopped call of the library made and
// marked: never a file or directory of somebody else's under a leftover's name, nothing a
// link named like a leftover points at, nor a look-alike that takes a vanished leftover's
// place. And an output never takes a name that a leftover could have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "fs/mark.h"
#include "import_patch.h"
#include "support/files.h"
#include "support/leftover.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/unix.h"
#include "support/wide_files.h"

namespace testing_support {
namespace {

// The attributes of the mark, which every temporary of the library's carries from its
// first moment; the rest of the mark is its times (fs/mark.h).
constexpr DWORD kMark = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

void mark(const std::string& path) { markAsLeftover(path); }

// The two calls that list a destination, each into directory: a cut of a small file, and
// a join of a small set, from sources of their own. Each must succeed.
void callBothInto(const std::string& directory) {
  TestDir cut, join;
  writeFile(cut / "c.x", patternBytes(90, 25));
  ASSERT_EQ(library().divide(cut.path(), directory, 10, 1), "");
  writeFile(join / "j.001001y", patternBytes(91, 7));
  ASSERT_EQ(library().assemble(join.path(), directory, 1), "");
}

const std::vector<std::string> kOutputsOfBoth = {"c.003001x", "c.003002x", "c.003003x", "j.y"};

// Both lists as one, sorted as the listings are.
template <typename Name>
std::vector<Name> with(std::vector<Name> names, const std::vector<Name>& more) {
  names.insert(names.end(), more.begin(), more.end());
  std::sort(names.begin(), names.end());
  return names;
}

// Pieces whose output Win32 names like a temporary ("pf1_2.tmp." is "pf1_2.tmp", a trailing
// blank goes too) are not joined there: an older release, which reclaims by name alone,
// would delete the output. Given in the \\?\ form, the destination takes the name as it
// stands, which no leftover has: there the set is joined, and stays. (Wine names a file
// without its trailing dots and blanks wherever it says where a file is, so there a piece
// of such a name cannot be told from what a link of that name would point at: it is kept,
// and the call says so.)
TEST(Reclaim, AnOutputIsJudgedByTheNameItWillHave) {
  for (const wchar_t* end : {L".", L" "}) {
    SCOPED_TRACE(utf8(std::wstring(L"ending in '") + end + L"'"));
    TestDir source, destination;
    const std::wstring from = L"\\\\?\\" + widen(source.path());
    const std::wstring pieces[] = {std::wstring(L"pf1_2.002001tmp") + end, std::wstring(L"pf1_2.002002tmp") + end};
    const Bytes contents[] = {patternBytes(1, 10), patternBytes(2, 4)};
    for (int k = 0; k < 2; ++k) writeFileW(from + pieces[k], contents[k]);

    EXPECT_EQ(library().assemble("\\\\?\\" + source.path(), destination.path(), 1),
              "Function ASSEMBLEFILE Error -> EFCreateError");
    EXPECT_EQ(listNamesW(widen(destination.path())), std::vector<std::wstring>{});
    for (int k = 0; k < 2; ++k) EXPECT_TRUE(readFileW(from + pieces[k]) == contents[k]);

    const std::wstring to = L"\\\\?\\" + widen(destination.path());
    const std::wstring joined = std::wstring(L"pf1_2.tmp") + end;
    ASSERT_EQ(library().assemble("\\\\?\\" + source.path(), "\\\\?\\" + destination.path(), 1),
              underWine() ? "Function ASSEMBLEFILE Error -> EInOutError" : "");
    callBothInto(destination.path());
    EXPECT_EQ(listNamesW(to), with<std::wstring>({joined}, {L"c.003001x", L"c.003002x", L"c.003003x", L"j.y"}));
    EXPECT_TRUE(readFileW(to + joined) == contents[0] + contents[1]);
    const std::vector<std::wstring> kept =
        underWine() ? std::vector<std::wstring>{pieces[0], pieces[1]} : std::vector<std::wstring>{};
    EXPECT_EQ(listNamesW(from), kept);
  }
}

// Somebody else's files and directories under the names the library gives its
// temporaries and scratch directories, without its mark (or with half of it), are never
// deleted, hidden and system ones included: a backup restores a file so, and a copy with
// its attributes makes it so. Leftovers of releases before the mark look the same and stay
// too. What a stopped call left, marked, goes.
TEST(Reclaim, OnlyWhatCarriesTheMarkIsReclaimed) {
  TestDir destination;
  const Bytes mine = patternBytes(3, 100);
  writeFile(destination / "pf0_0.tmp", mine);
  writeFile(destination / "pf0_1.tmp", mine);
  setAttributes(destination / "pf0_1.tmp", FILE_ATTRIBUTE_HIDDEN);
  writeFile(destination / "pf0_2.tmp", mine);
  setAttributes(destination / "pf0_2.tmp", FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(CreateDirectoryA((destination / "pfs0_0.tmp").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryA((destination / "pfs0_1.tmp").c_str(), nullptr));
  writeFile(destination / "pfs0_1.tmp\\pf1_1.tmp", mine);
  writeFile(destination / "pfs0_1.tmp\\pf1_2.tmp", mine);
  ASSERT_TRUE(CreateDirectoryA((destination / "pfs0_2.tmp").c_str(), nullptr));
  writeFile(destination / "pfs0_2.tmp\\pf2_1.tmp", mine);
  setAttributes(destination / "pfs0_2.tmp", FILE_ATTRIBUTE_HIDDEN);
  writeFile(destination / "pf0_3.tmp", mine);
  setAttributes(destination / "pf0_3.tmp", kMark);
  ASSERT_TRUE(CreateDirectoryA((destination / "pfs0_3.tmp").c_str(), nullptr));
  setAttributes(destination / "pfs0_3.tmp", kMark);
  ASSERT_TRUE(CreateDirectoryA((destination / "pfs0_4.tmp").c_str(), nullptr));
  writeFile(destination / "pfs0_4.tmp\\pf4_1.tmp", mine);
  setAttributes(destination / "pfs0_4.tmp\\pf4_1.tmp", kMark);
  setAttributes(destination / "pfs0_4.tmp", kMark);
  // As a stopped call leaves them.
  writeFile(destination / "pf9_9.tmp", patternBytes(4, 50));
  mark(destination / "pf9_9.tmp");
  ASSERT_TRUE(CreateDirectoryA((destination / "pfs9_9.tmp").c_str(), nullptr));
  writeFile(destination / "pfs9_9.tmp\\pf9_a.tmp", patternBytes(5, 50));
  mark(destination / "pfs9_9.tmp");

  callBothInto(destination.path());
  expectExactly(destination.path(), with<std::string>({"pf0_0.tmp", "pf0_1.tmp", "pf0_2.tmp", "pf0_3.tmp", "pfs0_0.tmp",
                                                      "pfs0_1.tmp", "pfs0_2.tmp", "pfs0_3.tmp", "pfs0_4.tmp"},
                                                     kOutputsOfBoth));
  for (const char* name : {"pf0_0.tmp", "pf0_1.tmp", "pf0_2.tmp", "pf0_3.tmp", "pfs0_1.tmp\\pf1_1.tmp",
                           "pfs0_1.tmp\\pf1_2.tmp", "pfs0_2.tmp\\pf2_1.tmp", "pfs0_4.tmp\\pf4_1.tmp"})
    EXPECT_TRUE(readFile(destination / name) == mine) << name;
  expectExactly(destination / "pfs0_0.tmp\\", {});
  expectExactly(destination / "pfs0_3.tmp\\", {});
}

// What the library does to the files of a destination without a scratch directory: every
// write, and every flush (a call stopped during either leaves the file as it is then).
struct SeenFile {
  std::wstring path;
  DWORD attributes;
  bool marked;  // the whole mark, its times too
};
std::vector<SeenFile>* seenWrites = nullptr;
std::vector<SeenFile>* seenFlushes = nullptr;
using WriteFileFunction = BOOL(WINAPI*)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
WriteFileFunction realWriteFile = nullptr;
using FlushFunction = BOOL(WINAPI*)(HANDLE);
FlushFunction realFlush = nullptr;

SeenFile seen(HANDLE file) {
  FILE_BASIC_INFO basic{};
  wchar_t path[1024] = L"";
  GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
  GetFinalPathNameByHandleW(file, path, 1024, FILE_NAME_NORMALIZED);
  return {path, basic.FileAttributes, piecefile::fs::carriesOurMarkNow(file)};
}

BOOL WINAPI watchedWriteFile(HANDLE file, LPCVOID data, DWORD length, LPDWORD written, LPOVERLAPPED overlapped) {
  seenWrites->push_back(seen(file));
  return realWriteFile(file, data, length, written, overlapped);
}

BOOL WINAPI watchedFlush(HANDLE file) {
  seenFlushes->push_back(seen(file));
  return realFlush(file);
}

BOOL WINAPI refuseDirectory(LPCWSTR, LPSECURITY_ATTRIBUTES) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

bool isTemporaryFileName(const std::wstring& name) {
  return name.size() > 6 && name.compare(0, 2, L"pf") == 0 && name.find(L'_') != std::wstring::npos &&
         name.compare(name.size() - 4, 4, L".tmp") == 0 && name.find(L'\\') == std::wstring::npos;
}

// Where no scratch directory can be made, the temporaries are made among the destination's
// own files: each carries the mark whenever a byte is written to it and while its bytes
// are made to reach the disk (which can take seconds), so that a call stopped at any
// moment leaves one that can be told from somebody else's, and no output keeps the mark.
TEST(Reclaim, ATemporaryAmongTheDestinationsFilesIsMarkedUntilItsLastByte) {
  piecefile_tools::ImportPatch noFolder(library().module(), "KERNEL32.dll", "CreateDirectoryW",
                                        reinterpret_cast<void*>(refuseDirectory));
  piecefile_tools::ImportPatch watch(library().module(), "KERNEL32.dll", "WriteFile",
                                     reinterpret_cast<void*>(watchedWriteFile));
  realWriteFile = reinterpret_cast<WriteFileFunction>(watch.original());
  piecefile_tools::ImportPatch watchFlushes(library().module(), "KERNEL32.dll", "FlushFileBuffers",
                                            reinterpret_cast<void*>(watchedFlush));
  realFlush = reinterpret_cast<FlushFunction>(watchFlushes.original());
  std::vector<SeenFile> writes, flushes;
  seenWrites = &writes;
  seenFlushes = &flushes;
  TestDir source, pieces, restored;
  const Bytes original = patternBytes(6, 25);
  writeFile(source / "a.x", original);
  ASSERT_EQ(library().divide(source.path(), pieces.path(), 10, 1), "");
  ASSERT_EQ(library().assemble(pieces.path(), restored.path(), 1), "");
  seenWrites = seenFlushes = nullptr;

  ASSERT_EQ(writes.size(), 6u) << "three pieces, then each of them into the joined file";
  ASSERT_EQ(flushes.size(), 4u) << "each output, before its inputs are deleted";
  for (const std::vector<SeenFile>* files : {&writes, &flushes}) {
    for (const SeenFile& file : *files) {
      SCOPED_TRACE(utf8(file.path));
      const std::wstring name = file.path.substr(file.path.rfind(L'\\') + 1);
      EXPECT_TRUE(isTemporaryFileName(name));
      EXPECT_EQ(file.attributes & kMark, kMark);
      EXPECT_TRUE(file.marked);
    }
  }
  expectExactly(restored.path(), {"a.x"});
  EXPECT_TRUE(readFile(restored / "a.x") == original);
  EXPECT_EQ(attributesOf(restored / "a.x") & kMark, 0u);
  EXPECT_FALSE(carriesTheMark(restored / "a.x"));
}

// A link from Linux, as Wine shows it.
void link(const std::string& target, const std::string& at) {
  ASSERT_TRUE(runUnix("ln -s '" + unixPath(target) + "' '" + unixPath(at) + "'")) << at;
}

// Links named like leftovers are never followed, even when what they point at is named
// and marked like one: Wine opens a link as what it points at, whatever the flags, so the
// entry held is checked to be the one listed. (On Windows the link itself would be held,
// and shows as one.)
TEST(Reclaim, ALinkNamedLikeALeftoverIsNeverFollowed) {
  if (!underWine()) GTEST_SKIP() << "needs links made by a Linux program, under Wine";
  TestDir root;
  const std::string d = root / "d\\", t = root / "t\\", elsewhere = root / "e\\";
  for (const std::string& directory : {d, t, elsewhere}) ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr));
  const Bytes theirs = patternBytes(7, 100);
  writeFile(t + "pf1_1.tmp", theirs);
  writeFile(t + "x", theirs);
  writeFile(elsewhere + "pf7_8.tmp", theirs);
  mark(t.substr(0, t.size() - 1));
  for (const std::string& file : {t + "x", elsewhere + "pf7_8.tmp"}) mark(file);
  link(t.substr(0, t.size() - 1), d + "pfs1_2.tmp");
  link(t + "x", d + "pf5_6.tmp");
  link(elsewhere + "pf7_8.tmp", d + "pf7_8.tmp");

  callBothInto(d);
  expectExactly(t, {"pf1_1.tmp", "x"});
  expectExactly(elsewhere, {"pf7_8.tmp"});
  for (const std::string& file : {t + "pf1_1.tmp", t + "x", elsewhere + "pf7_8.tmp"})
    EXPECT_TRUE(readFile(file) == theirs) << file;
  EXPECT_EQ(listNames(d), with<std::string>({"pf5_6.tmp", "pf7_8.tmp", "pfs1_2.tmp"}, kOutputsOfBoth));
  // The links go before the tree, whose removal would follow them.
  ASSERT_TRUE(runUnix("rm '" + unixPath(d) + "pfs1_2.tmp' '" + unixPath(d) + "pf5_6.tmp' '" + unixPath(d) +
                      "pf7_8.tmp'"));
}

// The race of two calls reclaiming one leftover, brought about for every leftover: just
// before the call opens it, the other call (here, the test) has deleted it. Under Wine the
// open of a name that has just gone falls back to a name that differs only in letter case,
// here a marked file of somebody else's in a case-sensitive directory; it must stay.
using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
CreateFileFunction realCreateFile = nullptr;
int deletedFirst = 0;

HANDLE WINAPI deletedJustBefore(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE model) {
  const std::wstring path = name;
  const std::wstring last = path.substr(path.rfind(L'\\') + 1);
  if ((access & DELETE) != 0 && share == 0 && disposition == OPEN_EXISTING && last.size() == 9 &&
      last.compare(0, 2, L"pf") == 0 && last.compare(3, 6, L"_1.tmp") == 0 && DeleteFileW(name))
    ++deletedFirst;
  return realCreateFile(name, access, share, security, disposition, flags, model);
}

TEST(Reclaim, ALeftoverThatWentIsNeverTakenForALookAlike) {
  // On Windows a case-sensitive directory takes administrator rights (or WSL) to make.
  if (!underWine()) GTEST_SKIP() << "needs a case-sensitive directory: a Linux one, under Wine";
  TestDir d;
  const Bytes theirs = patternBytes(8, 100);
  for (int i = 1; i <= 3; ++i) {
    const std::string leftover = "pf" + std::to_string(i) + "_1.tmp", lookAlike = "PF" + std::to_string(i) + "_1.TMP";
    writeFile(d / leftover, patternBytes(9, 10));
    mark(d / leftover);
    // Windows programs under Wine match names regardless of case; Linux makes the second.
    writeFile(d / "theirs", theirs);
    ASSERT_TRUE(runUnix("mv '" + unixPath(d / "theirs") + "' '" + unixPath(d.path()) + lookAlike + "'"));
    mark(d / lookAlike);
  }
  ASSERT_EQ(listNames(d.path()), (std::vector<std::string>{"PF1_1.TMP", "PF2_1.TMP", "PF3_1.TMP", "pf1_1.tmp",
                                                           "pf2_1.tmp", "pf3_1.tmp"}));
  {
    piecefile_tools::ImportPatch race(library().module(), "KERNEL32.dll", "CreateFileW",
                                      reinterpret_cast<void*>(deletedJustBefore));
    realCreateFile = reinterpret_cast<CreateFileFunction>(race.original());
    deletedFirst = 0;
    TestDir empty;
    ASSERT_EQ(library().divide(empty.path(), d.path(), 10, 1), "");
    ASSERT_EQ(deletedFirst, 3) << "the call did not try to reclaim each leftover";
  }
  EXPECT_EQ(listNames(d.path()), (std::vector<std::string>{"PF1_1.TMP", "PF2_1.TMP", "PF3_1.TMP"}));
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(readFile(d / ("PF" + std::to_string(i) + "_1.TMP")) == theirs);
}

// A link put in place of the scratch directory the moment after it is made (a program that
// ignores share modes can, under Wine) is never taken for it: the directory the link
// points at is not marked, written into or removed, and the call goes on with another.
std::string swapped;                    // what the new scratch directory is replaced by a link to
bool swappedOnce = false;
using CreateDirectoryFunction = BOOL(WINAPI*)(LPCWSTR, LPSECURITY_ATTRIBUTES);
CreateDirectoryFunction realCreateDirectory = nullptr;

BOOL WINAPI replacedByALink(LPCWSTR name, LPSECURITY_ATTRIBUTES security) {
  const BOOL made = realCreateDirectory(name, security);
  if (made && !swappedOnce) {
    swappedOnce = true;
    const std::string path = unixPath(utf8(std::wstring(name).substr(4)));  // the long-path prefix dropped
    if (!runUnix("rmdir '" + path + "' && ln -s '" + unixPath(swapped) + "' '" + path + "'")) return FALSE;
  }
  return made;
}

TEST(Reclaim, ALinkInPlaceOfANewScratchDirectoryIsNeverUsed) {
  if (!underWine()) GTEST_SKIP() << "needs a Linux program that ignores share modes, under Wine";
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "an empty directory" : "a directory with a file");
    TestDir source, destination, theirs;
    if (!empty) writeFile(theirs / "mine.txt", patternBytes(10, 20));
    const DWORD attributes = attributesOf(theirs.path().substr(0, theirs.path().size() - 1));
    const Bytes original = patternBytes(11, 25);
    writeFile(source / "a.x", original);
    {
      swapped = theirs.path().substr(0, theirs.path().size() - 1);
      swappedOnce = false;
      piecefile_tools::ImportPatch swap(library().module(), "KERNEL32.dll", "CreateDirectoryW",
                                        reinterpret_cast<void*>(replacedByALink));
      realCreateDirectory = reinterpret_cast<CreateDirectoryFunction>(swap.original());
      ASSERT_EQ(library().divide(source.path(), destination.path(), 10, 1), "");
      ASSERT_TRUE(swappedOnce);
    }
    ASSERT_TRUE(fileExists(theirs.path().substr(0, theirs.path().size() - 1))) << "the linked directory is gone";
    EXPECT_EQ(attributesOf(theirs.path().substr(0, theirs.path().size() - 1)), attributes);
    expectExactly(theirs.path(), empty ? std::vector<std::string>{} : std::vector<std::string>{"mine.txt"});
    expectPieces(destination.path(), pieceNames("a.", "x", 3), original, 10);
    // The link stays where it was put: it is not the call's.
    EXPECT_EQ(listNames(destination.path()).size(), 4u);
    ASSERT_TRUE(runUnix("find '" + unixPath(destination.path()) + "' -maxdepth 1 -type l -delete"));
  }
}

// The moment after a call makes its scratch directory, brought about: just before the call
// opens it to hold it, the directory is gone and a look-alike in another letter case
// (somebody else's, in a case-sensitive directory) stands beside its name, which Wine opens
// in its place. The look-alike is not taken for the call's, and stays.
std::string lookAlikeOf;
bool raced = false;

HANDLE WINAPI lookAlikeJustBefore(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE model) {
  const std::wstring path = name;
  const std::size_t last = path.find_last_not_of(L'\\');
  const std::wstring entry = path.substr(path.rfind(L'\\', last) + 1, last - path.rfind(L'\\', last));
  if (!raced && (access & DELETE) != 0 && (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 && share != 0 &&
      entry.compare(0, 3, L"pfs") == 0) {
    raced = true;
    const std::string unix = unixPath(utf8(path.substr(4, last - 3)));
    std::string upper = unix.substr(unix.rfind('/') + 1);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    lookAlikeOf = upper;
    runUnix("rmdir '" + unix + "' && mkdir '" + unix.substr(0, unix.rfind('/') + 1) + upper + "'");
  }
  return realCreateFile(name, access, share, security, disposition, flags, model);
}

TEST(Reclaim, ALookAlikeInPlaceOfANewScratchDirectoryIsNeverUsed) {
  if (!underWine()) GTEST_SKIP() << "needs a case-sensitive directory: a Linux one, under Wine";
  TestDir source, destination;
  const Bytes original = patternBytes(12, 25);
  writeFile(source / "a.x", original);
  {
    piecefile_tools::ImportPatch race(library().module(), "KERNEL32.dll", "CreateFileW",
                                      reinterpret_cast<void*>(lookAlikeJustBefore));
    realCreateFile = reinterpret_cast<CreateFileFunction>(race.original());
    raced = false;
    ASSERT_EQ(library().divide(source.path(), destination.path(), 10, 1), "");
    ASSERT_TRUE(raced) << "the call did not open its scratch directory to hold it";
  }
  expectExactly(destination.path(), with<std::string>(pieceNames("a.", "x", 3), {lookAlikeOf}));
  expectPieces(destination.path(), pieceNames("a.", "x", 3), original, 10);
}

}  // namespace
}  // namespace testing_support
