// The file layer: which failure each operation gives, and that inputs stay held and
// temporary outputs never outlive a failure.
#include <gtest/gtest.h>

#include <string>

#include "fs/held_input.h"
#include "fs/leftovers.h"
#include "fs/listing.h"
#include "fs/mark.h"
#include "fs/open_directory.h"
#include "fs/path.h"
#include "fs/probe.h"
#include "fs/scratch_directory.h"
#include "fs/temp_output.h"
#include "support/files.h"
#include "support/leftover.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/unix.h"
#include "support/wide_files.h"

namespace piecefile::fs {
namespace {

using testing_support::ExclusiveLock;
using testing_support::expectExactly;
using testing_support::fileExists;
using testing_support::patternBytes;
using testing_support::readFile;
using testing_support::TestDir;
using testing_support::writeFile;

// Widens each char by itself, with no code page involved, so it holds for bytes below 128 and for
// nothing else.
std::wstring wide(const std::string& ansi) { return std::wstring(ansi.begin(), ansi.end()); }  // ASCII test paths

Directory directoryOf(const std::wstring& text) {
  auto directory = Directory::resolve(text);
  // EXPECT_TRUE, because ASSERT_TRUE returns without a value and so does not compile in a function
  // that returns one. The other helpers here that return a value do the same.
  EXPECT_TRUE(directory);
  return std::move(*directory);
}
Directory directoryOf(const std::string& ansi) { return directoryOf(wide(ansi)); }

// The name goes to Path::of as it is, so the tests also pass patterns ("*"), device names
// ("nul.x") and names with a directory in them ("absent\\*").
Path pathOf(const TestDir& dir, const wchar_t* name) {
  auto path = Path::of(directoryOf(dir.path()), name);
  EXPECT_TRUE(path);
  return std::move(*path);
}

// dir's file name, held to be deleted later, as a call that deletes its inputs holds it.
Result<HeldInput> heldToDelete(const TestDir& dir, const wchar_t* name) {
  const Directory directory = directoryOf(dir.path());
  // The opened directory is a local that ends with this function, while the input goes on to the
  // caller. The tests call remove() on it afterwards, so a held input must not need this object
  // any more.
  auto open = OpenDirectory::open(directory);
  EXPECT_TRUE(open);
  auto path = Path::of(directory, name);
  EXPECT_TRUE(path);
  return HeldInput::openToDelete(*path, *open, name);
}

// Opening must succeed even for a directory that does not exist: the scratch directory test passes
// a missing one here and expects the failure later, from ScratchDirectory::create.
OpenDirectory openOf(const Directory& directory) {
  auto open = OpenDirectory::open(directory);
  EXPECT_TRUE(open);
  return std::move(*open);
}

// The ASSERT leaves this helper before failure() is read from a status that succeeded; the calling
// test itself goes on. The kinds are compared as int so that a mismatch prints as two numbers.
void expectFailure(Status status, FailureKind kind) {
  ASSERT_FALSE(status) << "succeeded";
  EXPECT_EQ(static_cast<int>(status.failure()), static_cast<int>(kind));
}

TEST(Paths, ResolveAsWin32DoesAndTakeTheLongForm) {
  wchar_t current[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::wstring here = current;
  if (here.back() != L'\\') here += L'\\';
  const struct {
    std::wstring directory, name, expected;
    bool device;
  } cases[] = {
      {L"C:\\data\\", L"a.x", L"\\\\?\\C:\\data\\a.x", false},
      {L"C:\\data/sub/..\\", L"a.x", L"\\\\?\\C:\\data\\a.x", false},
      {L"C:\\data\\.\\", L"a.x.", L"\\\\?\\C:\\data\\a.x", false},  // trailing dots go, as in every Win32 call
      {L"C:\\data\\", L"a.x  ", L"\\\\?\\C:\\data\\a.x", false},
      {L"rel\\", L"a.x", L"\\\\?\\" + here + L"rel\\a.x", false},
      {L"\\\\server\\share\\", L"a.x", L"\\\\?\\UNC\\server\\share\\a.x", false},
      {L"\\\\?\\C:\\as\\given\\..\\", L"a.x", L"\\\\?\\C:\\as\\given\\..\\a.x", false},
      {L"\\\\?\\C:\\as\\given\\", L"a.x.", L"\\\\?\\C:\\as\\given\\a.x.", false},
      // Spellings the ANSI file calls take as well.
      {L"//?/C:/data/", L"a.x", L"\\\\?\\C:\\data\\a.x", false},
      {L"\\??\\C:\\data\\", L"a.x", L"\\\\?\\C:\\data\\a.x", false},
      {L"\\\\.\\C:\\data\\", L"a.x", L"\\\\?\\C:\\data\\a.x", false},
      {L"//./C:/data/", L"a.x.", L"\\\\?\\C:\\data\\a.x", false},
      {L"\\\\.\\C:\\", L"a.x", L"\\\\?\\C:\\a.x", false},
      {L"\\\\.\\nul\\", L"a.x", L"\\\\.\\nul\\a.x", true},
      {L"\\\\.\\pipe\\p\\", L"a.x", L"\\\\.\\pipe\\p\\a.x", true},
      {L"C:\\data\\", L"nul.x", L"\\\\.\\nul", true},
      {L"C:\\data\\", L"con.txt", L"\\\\.\\con", true},
      {L"C:\\" + std::wstring(300, L'd') + L"\\", L"a.x", L"\\\\?\\C:\\" + std::wstring(300, L'd') + L"\\a.x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory + L"|" + c.name);
    auto path = Path::of(directoryOf(c.directory), c.name);
    ASSERT_TRUE(path);
    // Devices are usable paths too. Refusing them is left to the operations, as the tests of
    // HeldInput::open and commit() with "nul.x" show.
    EXPECT_TRUE(path->usable());
    EXPECT_EQ(path->isDevice(), c.device);
    EXPECT_EQ(std::wstring(path->c_str()), c.expected);
  }
}

// The directories of one call are resolved against one reading of the current directory,
// whatever it is by the time the second one is resolved.
TEST(Paths, OneCallsDirectoriesFollowOneCurrentDirectory) {
  TestDir here, elsewhere;
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(here.path().c_str()));
  // The resolver takes its one reading here. The process moves elsewhere before anything is
  // resolved, so a resolver that asked Windows again would give paths under the other directory.
  auto resolver = Directory::Resolver::now();
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
  ASSERT_TRUE(resolver);
  const std::wstring cwd = wide(here.path());  // ends in "\"
  // The drive with its colon, such as "C:". It builds the expected result of rooted paths, which
  // keep the drive of the reading, and the drive-relative input "C:rel\", which follows the
  // directory read on that drive.
  const std::wstring drive = cwd.substr(0, 2);
  const struct {
    std::wstring text, expected;
  } cases[] = {
      {L"rel\\", cwd + L"rel\\"},
      {L".\\", cwd},
      {L"..\\" + wide(here.path()).substr(wide(here.path()).rfind(L'\\', cwd.size() - 2) + 1), cwd},
      {L"\\rooted\\", drive + L"\\rooted\\"},
      {L"/rooted/", drive + L"\\rooted\\"},
      {drive + L"rel\\", cwd + L"rel\\"},
      {L"C:\\abs\\", L"C:\\abs\\"},
      {L"\\\\server\\share\\", L"\\\\server\\share\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto directory = resolver->resolve(c.text);
    ASSERT_TRUE(directory);
    EXPECT_EQ(std::wstring(directory->text()), c.expected);
  }
  // The current directory belongs to the whole process, so later tests would inherit it. Windows
  // also refuses to remove a directory while it is some process's current one, and both test
  // directories end right after this.
  SetCurrentDirectoryA(saved);
}

TEST(Listings, HoldEveryEntryWithItsSizeAndAttributes) {
  TestDir dir;
  writeFile(dir / "a.bin", patternBytes(1, 10));
  writeFile(dir / "b.bin", patternBytes(2, 20));
  testing_support::setAttributes(dir / "b.bin", FILE_ATTRIBUTE_HIDDEN);
  auto listing = DirectoryListing::open(pathOf(dir, L"*"));
  ASSERT_TRUE(listing);
  // Everything seen goes into one string, so a single comparison covers names, sizes, attributes,
  // the order and the absence of further entries.
  std::wstring seen;
  DirectoryEntry entry;
  while (listing->next(entry)) {
    // The pattern "*" also yields the directory itself and its parent, which whoever reads a
    // listing has to pass over.
    if (entry.name == L"." || entry.name == L"..") continue;
    seen += std::wstring(entry.name) + L":" + std::to_wstring(entry.size) + L":" +
            std::to_wstring(entry.attributes & FILE_ATTRIBUTE_HIDDEN) + L" ";
  }
  // FILE_ATTRIBUTE_HIDDEN has the value 2, hence the last number for b.bin.
  EXPECT_EQ(seen, L"a.bin:10:0 b.bin:20:2 ");

  // A directory that is not there gives a listing that opens and holds nothing, not a failure.
  // Callers learn of a missing directory in some other way.
  auto missing = DirectoryListing::open(pathOf(dir, L"absent\\*"));
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->next(entry));
}

TEST(HeldInputs, FailToOpenWithEFOpenError) {
  TestDir dir;
  writeFile(dir / "f", patternBytes(1, 10));
  expectFailure(HeldInput::open(pathOf(dir, L"missing")).status(), FailureKind::FOpenError);
  expectFailure(HeldInput::open(pathOf(dir, L"nul.x")).status(), FailureKind::FOpenError);  // a device
  {
    // The lock ends with this block; the open further down needs the file free again.
    ExclusiveLock lock(dir / "f");
    expectFailure(heldToDelete(dir, L"f").status(), FailureKind::FOpenError);
  }
  auto directory = Path::of(directoryOf(dir.path()), L"");
  ASSERT_TRUE(directory);
  expectFailure(HeldInput::open(*directory).status(), FailureKind::FOpenError);

  auto input = HeldInput::open(pathOf(dir, L"f"));
  ASSERT_TRUE(input);
  EXPECT_EQ(input->size(), 10u);
  char buffer[16];
  // read() delivers the whole count or fails: 16 bytes asked of a file of 10 is a ReadError, not a
  // short read of 10.
  expectFailure(input->read(buffer, sizeof buffer), FailureKind::ReadError);  // the file ends early
}

TEST(HeldInputs, CannotBeChangedRenamedOrDeletedByOthersAndAreDeletedThroughTheirHandle) {
  TestDir dir;
  const std::string path = dir / "f";
  writeFile(path, patternBytes(1, 10));
  writeFile(dir / "other", patternBytes(2, 5));
  testing_support::setAttributes(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  auto input = heldToDelete(dir, L"f");
  ASSERT_TRUE(input);

  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(MoveFileA(path.c_str(), (dir / "moved").c_str()));
  EXPECT_FALSE(CopyFileA((dir / "other").c_str(), path.c_str(), FALSE));
  // This open grants all sharing itself, so it is not its own share mode that makes it fail.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);

  // The deletion goes through the handle already held and has to get past the read-only attribute,
  // at which a plain DeleteFile fails.
  ASSERT_TRUE(input->remove());
  expectExactly(dir.path(), {"other"});
}

TEST(HeldInputs, AreKeptWhenTheyGrewBehindTheShareModes) {
  if (!testing_support::underWine())
    GTEST_SKIP() << "needs a program that ignores Windows share modes: a Linux one, under Wine";
  TestDir dir;
  const std::string path = dir / "f";
  writeFile(path, patternBytes(1, 10));
  {
    // The input lives in a block of its own so that its handle is closed before the file is read
    // back below.
    auto input = heldToDelete(dir, L"f");
    ASSERT_TRUE(input);
    // A Linux program does not honour Windows share modes.
    ASSERT_TRUE(testing_support::runUnix("printf 'more' >> '" + testing_support::unixPath(path) + "'"));
    // The file was opened with 10 bytes and has 14 now. Deleting it would lose 4 bytes that were
    // not there when the input was opened, so remove() has to refuse.
    expectFailure(input->remove(), FailureKind::InOutError);
  }
  EXPECT_TRUE(readFile(path) == patternBytes(1, 10) + "more");
}

TEST(HeldInputs, OpenedWithoutDeletionCannotBeDeleted) {
  TestDir dir;
  writeFile(dir / "f", patternBytes(1, 10));
  auto input = HeldInput::open(pathOf(dir, L"f"));
  ASSERT_TRUE(input);
  // The right to delete is settled when the input is opened. remove() does not acquire it later;
  // it fails and leaves the file where it is.
  expectFailure(input->remove(), FailureKind::InOutError);
  EXPECT_TRUE(fileExists(dir / "f"));
}

TEST(TemporaryOutputs, VanishUnlessCommitted) {
  TestDir dir;
  // A missing directory shows at once, when the temporary is made, and not at the first write or
  // at commit.
  expectFailure(TempOutput::create(directoryOf(dir / "missing\\")).status(), FailureKind::FCreateError);
  {
    // Written but neither completed nor committed: the end of the block destroys the output and
    // must take its file along.
    auto output = TempOutput::create(directoryOf(dir.path()));
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->write("abc", 3));
  }
  expectExactly(dir.path(), {});

  {
    auto output = TempOutput::create(directoryOf(dir.path()));
    ASSERT_TRUE(output);
    ASSERT_TRUE(output->write("abc", 3));
    ASSERT_TRUE(output->complete(false));
    // The order is write, complete, commit. The second argument says whether an existing target
    // may be replaced; without it a taken name is reported as a value, NameTaken, and not as a
    // failure.
    auto done = output->commit(pathOf(dir, L"target"), false);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, TempOutput::Commit::Done);
  }
  expectExactly(dir.path(), {"target"});
  EXPECT_EQ(readFile(dir / "target"), "abc");
}

// A temporary among other files carries the library's mark from the moment it is made
// until the moment it takes its name, flushed or not; one in a scratch directory never has
// it.
TEST(TemporaryOutputs, AreMarkedAmongOtherFilesUntilTheyTakeTheirName) {
  TestDir dir;
  auto output = TempOutput::create(directoryOf(dir.path()));
  ASSERT_TRUE(output);
  const auto names = testing_support::listNames(dir.path());
  // The directory was empty, so the single name in it is the temporary's, which the output itself
  // is not asked for.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(testing_support::carriesTheMark(dir / names[0]));
  ASSERT_TRUE(output->write("abc", 3));
  ASSERT_TRUE(output->complete(true));
  EXPECT_TRUE(testing_support::carriesTheMark(dir / names[0]));
  ASSERT_TRUE(output->commit(pathOf(dir, L"target"), false));
  // The mark has to go with the commit: a finished file that kept it could be taken for a leftover
  // and deleted by a later call.
  EXPECT_FALSE(testing_support::carriesTheMark(dir / "target"));
  EXPECT_EQ(testing_support::attributesOf(dir / "target") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
  EXPECT_EQ(readFile(dir / "target"), "abc");

  // A name it cannot take yet leaves it a temporary, marked again.
  writeFile(dir / "taken", patternBytes(2, 5));
  auto second = TempOutput::create(directoryOf(dir.path()));
  ASSERT_TRUE(second);
  // Nothing was written or completed here: the taken name alone decides the answer. Taking a name
  // removes the mark, so a refused attempt has to leave the temporary marked, or nobody could
  // reclaim it after a crash.
  auto taken = second->commit(pathOf(dir, L"taken"), false);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, TempOutput::Commit::NameTaken);
  // The temporary is recognised as whatever is neither of the two files known by name.
  for (const std::string& name : testing_support::listNames(dir.path())) {
    if (name != "target" && name != "taken") {
      EXPECT_TRUE(testing_support::carriesTheMark(dir / name)) << name;
    }
  }

  const Directory directory = directoryOf(dir.path());
  OpenDirectory open = openOf(directory);
  auto scratch = ScratchDirectory::create(directory, open);
  ASSERT_TRUE(scratch);
  auto inside = TempOutput::createIn(*scratch);
  ASSERT_TRUE(inside);
  const std::string scratchPath = testing_support::utf8(std::wstring(scratch->directory().text()).substr(4));
  // The scratch directory is held open with the right to delete it, so whoever opens it for
  // listing has to share deletion or is refused.
  const auto insideNames = testing_support::listSharingDeletion(scratchPath);
  ASSERT_EQ(insideNames.size(), 1u);
  EXPECT_FALSE(testing_support::carriesTheMark(scratchPath + insideNames[0].name));
}

TEST(TemporaryOutputs, ReplaceOnlyWhenAskedAndNeverAFileHeldByOthersOrADevice) {
  TestDir dir;
  writeFile(dir / "target", patternBytes(2, 5));
  // One output serves the whole test. Each refused commit must leave it complete and ready for the
  // next attempt, down to the one that succeeds.
  auto output = TempOutput::create(directoryOf(dir.path()));
  ASSERT_TRUE(output);
  ASSERT_TRUE(output->write("abc", 3));
  ASSERT_TRUE(output->complete(false));

  auto taken = output->commit(pathOf(dir, L"target"), false);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, TempOutput::Commit::NameTaken);
  {
    ExclusiveLock lock(dir / "target");
    // Being allowed to replace does not help against a file that another handle holds without
    // sharing. That is a failure, unlike NameTaken, since trying a different answer to the replace
    // question would not change it.
    expectFailure(output->commit(pathOf(dir, L"target"), true).status(), FailureKind::FCreateError);
  }
  expectFailure(output->commit(pathOf(dir, L"nul.x"), true).status(), FailureKind::FCreateError);
  // Three refusals later the old target still has its 5 bytes: it may not be emptied or removed
  // before the replacement is certain.
  EXPECT_TRUE(readFile(dir / "target") == patternBytes(2, 5));

  auto replaced = output->commit(pathOf(dir, L"target"), true);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(*replaced, TempOutput::Commit::Done);
  expectExactly(dir.path(), {"target"});
  EXPECT_EQ(readFile(dir / "target"), "abc");
}

TEST(ScratchDirectories, AreHeldWhileInUseAndNeverAFailureToRemove) {
  TestDir dir;
  {
    const Directory missing = directoryOf(dir / "missing\\");
    // Opening the missing directory passes; the failure belongs to the creation below.
    OpenDirectory open = openOf(missing);
    expectFailure(ScratchDirectory::create(missing, open).status(), FailureKind::FCreateError);
  }
  const Directory directory = directoryOf(dir.path());
  OpenDirectory open = openOf(directory);
  {
    auto scratch = ScratchDirectory::create(directory, open);
    ASSERT_TRUE(scratch);
    const auto names = testing_support::listNames(dir.path());
    ASSERT_EQ(names.size(), 1u);
    // Marked as ours, and held: nobody else can remove or rename it, nor take it for a
    // leftover.
    EXPECT_TRUE(testing_support::carriesTheMark(dir / names[0]));
    EXPECT_FALSE(RemoveDirectoryA((dir / names[0]).c_str()));
    EXPECT_FALSE(MoveFileA((dir / names[0]).c_str(), (dir / "moved").c_str()));
    // The reclaimer is given the live scratch directory, which has the right name and the right
    // mark. Being held is the one thing that protects it.
    Reclaimer leftovers(directory, open);
    auto pattern = Path::of(directory, L"*");
    ASSERT_TRUE(pattern);
    auto listing = DirectoryListing::open(*pattern);
    ASSERT_TRUE(listing);
    DirectoryEntry entry;
    while (listing->next(entry)) ASSERT_TRUE(leftovers.reclaim(entry));
    // The last argument says whether the name is a directory's; a file is asked about with false.
    // reclaim() gave success above although it removed nothing, so its success does not mean that
    // the entry is gone.
    EXPECT_TRUE(leftoverInUse(directory, wide(names[0]), true));
    expectExactly(dir.path(), names);
  }
  expectExactly(dir.path(), {});  // destruction removes it

  // A stranger's file in it: the directory stays for later, and that is no failure.
  std::wstring inside;
  {
    auto scratch = ScratchDirectory::create(directory, open);
    ASSERT_TRUE(scratch);
    inside = std::wstring(scratch->directory().text()) + L"stranger";
    HANDLE file = CreateFileW(inside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Closed at once, so it is the mere presence of the file that keeps the directory, not an open
    // handle.
    CloseHandle(file);
    // Called by hand, with the destructor still to come; the stranger's file has to survive both.
    scratch->remove();
  }
  EXPECT_TRUE(fileExists(testing_support::utf8(inside.substr(4))));
}

// Every entry of directory offered for reclaiming, as a destination's listing offers them.
void reclaimEvery(const Directory& directory) {
  // The pattern also yields "." and "..", which the reclaimer must leave alone. Leftovers
  // disappear while the listing that names them is still running, so the listing has to bear that.
  auto pattern = Path::of(directory, L"*");
  ASSERT_TRUE(pattern);
  auto listing = DirectoryListing::open(*pattern);
  ASSERT_TRUE(listing);
  OpenDirectory open = openOf(directory);
  Reclaimer leftovers(directory, open);
  DirectoryEntry entry;
  while (listing->next(entry)) ASSERT_TRUE(leftovers.reclaim(entry));
}

// A leftover is whatever a stopped call left: its scratch directory (with a temporary in
// it) or a temporary file, named and marked as the library names and marks them. Only
// those, and only when nobody holds them, are removed: a name alone, or a name with
// attributes alone (hidden and system, as a user's file restored from a backup or copied
// with its attributes has them), is somebody else's file.
TEST(Leftovers, OnlyUnheldOnesOfOurOwnNamesAndMarkAreReclaimed) {
  TestDir dir;
  const Directory directory = directoryOf(dir.path());
  // All bits set is no real attribute value but a signal to give(), which then calls
  // markAsLeftover instead of setting attributes. 0 leaves the file as it was made.
  const DWORD mark = ~DWORD{0};  // as the library marks what it makes
  const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  auto give = [](const std::string& path, DWORD attributes) {
    if (attributes == mark) testing_support::markAsLeftover(path);
    else if (attributes != 0) testing_support::setAttributes(path, attributes);
  };
  auto makeDirectory = [&](const std::string& name, DWORD attributes, const std::vector<std::string>& files,
                           DWORD fileAttributes = 0) {
    ASSERT_TRUE(CreateDirectoryA((dir / name).c_str(), nullptr));
    for (const std::string& file : files) {
      writeFile(dir / (name + "\\" + file), patternBytes(3, 100));
      give(dir / (name + "\\" + file), fileAttributes);
    }
    give(dir / name, attributes);
  };
  auto makeFile = [&](const std::string& name, DWORD attributes) {
    writeFile(dir / name, patternBytes(4, 100));
    give(dir / name, attributes);
  };
  makeDirectory("pfs1a_2b.tmp", mark, {"pf1a_2c.tmp"});        // a stopped call's scratch directory
  makeDirectory("pfs1a_3b.tmp", mark, {});                      // one stopped before its first output
  // One foreign file keeps the whole directory, the library's own pf1a_4c.tmp in it included:
  // either everything goes or nothing does.
  makeDirectory("pfs1a_4b.tmp", mark, {"pf1a_4c.tmp", "mine"}); // holds something not ours
  makeDirectory("pfs1a_5b.tmp", mark, {});
  // A subdirectory counts as foreign as well, even though its name ends in .tmp.
  ASSERT_TRUE(CreateDirectoryA((dir / "pfs1a_5b.tmp\\sub.tmp").c_str(), nullptr));
  makeDirectory("pfs1A_6b.tmp", mark, {});                      // not a name the library makes
  makeDirectory("pfsz_6b.tmp", mark, {});
  // An older release's scratch directory, never held: it may belong to a running call.
  makeDirectory("pf1a_7b.tmp", mark, {"pf1a_7c.tmp"});
  makeFile("pf2a_1.tmp", mark);                                 // a temporary made in the destination
  makeFile("pf2a_2.tmp", mark);
  // The name has to match to its end: ".bak" after a fitting name makes it someone else's.
  makeFile("pf2a_3.tmp.bak", mark);
  makeDirectory("pfs3a_1.tmp", mark, {"pf3a_2.tmp"});
  // Name and kind must agree: the pfs names belong to directories, so a file of that name stays
  // despite its mark.
  makeFile("pfs4a_1.tmp", mark);                                // a file of a scratch directory's name
  // Somebody else's, under the library's names: no mark, or half of it. Leftovers of
  // releases before the mark look the same, and stay too.
  makeFile("pf0_0.tmp", 0);
  makeFile("pf0_1.tmp", FILE_ATTRIBUTE_HIDDEN);
  makeFile("pf0_2.tmp", FILE_ATTRIBUTE_SYSTEM);
  makeDirectory("pfs0_0.tmp", 0, {});
  makeDirectory("pfs0_1.tmp", FILE_ATTRIBUTE_HIDDEN, {"pf1_1.tmp", "pf1_2.tmp"});
  makeFile("pf0_3.tmp", hiddenSystem);
  makeDirectory("pfs0_2.tmp", hiddenSystem, {});
  makeDirectory("pfs0_3.tmp", hiddenSystem, {"pf1_3.tmp", "pf1_4.tmp"}, hiddenSystem);

  {
    ExclusiveLock heldFile(dir / "pf2a_2.tmp");
    // Nobody holds the directory pfs3a_1.tmp itself. The lock on the file inside must be enough to
    // keep both.
    ExclusiveLock heldInside(dir / "pfs3a_1.tmp\\pf3a_2.tmp");
    reclaimEvery(directory);
    EXPECT_TRUE(leftoverInUse(directory, L"pf2a_2.tmp", false));
    // This directory stays because of its content, not because someone uses it, so in use and not
    // reclaimed are different answers.
    EXPECT_FALSE(leftoverInUse(directory, L"pfs1a_4b.tmp", true));
  }
  // Of the 20 entries made, three are gone: pfs1a_2b.tmp with the temporary in it, the empty
  // pfs1a_3b.tmp, and pf2a_1.tmp.
  expectExactly(dir.path(), {"pf0_0.tmp", "pf0_1.tmp", "pf0_2.tmp", "pf0_3.tmp", "pf1a_7b.tmp", "pf2a_2.tmp",
                             "pf2a_3.tmp.bak", "pfs0_0.tmp", "pfs0_1.tmp", "pfs0_2.tmp", "pfs0_3.tmp", "pfs1A_6b.tmp",
                             "pfs1a_4b.tmp", "pfs1a_5b.tmp", "pfs3a_1.tmp", "pfs4a_1.tmp", "pfsz_6b.tmp"});
  expectExactly(dir / "pfs1a_4b.tmp\\", {"mine", "pf1a_4c.tmp"});
  expectExactly(dir / "pfs3a_1.tmp\\", {"pf3a_2.tmp"});
  expectExactly(dir / "pf1a_7b.tmp\\", {"pf1a_7c.tmp"});
  expectExactly(dir / "pfs0_1.tmp\\", {"pf1_1.tmp", "pf1_2.tmp"});
  expectExactly(dir / "pfs0_3.tmp\\", {"pf1_3.tmp", "pf1_4.tmp"});
  for (const char* name : {"pf0_0.tmp", "pf0_1.tmp", "pf0_2.tmp", "pf0_3.tmp"})
    EXPECT_TRUE(readFile(dir / name) == patternBytes(4, 100));
}

TEST(Probes, OnlyAMissingFileOrPathIsAbsent) {
  TestDir dir;
  writeFile(dir / "f", patternBytes(1, 3));
  testing_support::setAttributes(dir / "f", FILE_ATTRIBUTE_READONLY);
  auto present = probe(pathOf(dir, L"f"));
  ASSERT_TRUE(present);
  EXPECT_TRUE(present->exists);
  EXPECT_EQ(present->attributes & FILE_ATTRIBUTE_READONLY, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  // A missing file and a missing directory on the way to it both count as absent: the probe
  // succeeds and says that nothing exists.
  for (const wchar_t* absent : {L"missing", L"missing\\deeper"}) {
    auto looked = probe(pathOf(dir, absent));
    ASSERT_TRUE(looked) << absent;
    EXPECT_FALSE(looked->exists) << absent;
  }
  // Windows does not allow "<" in a name. Such an error must come out as a failure, because a
  // caller told "absent" would go on as if the name were free.
  expectFailure(probe(pathOf(dir, L"bad<name")).status(), FailureKind::FCreateError);
}

}  // namespace
}  // namespace piecefile::fs
