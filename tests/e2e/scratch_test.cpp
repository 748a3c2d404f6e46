// Where outputs are made before they take their names: the call's own scratch directory
// in the destination, or the destination itself where no directory can be made. What a
// stopped call leaves there is reclaimed by a later call, and a running call's work never
// is; a call is never reported failed because of its own scratch directory.
#include <gtest/gtest.h>

#include "import_patch.h"
#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/midway.h"
#include "support/pieces.h"
#include "support/platform.h"
#include "support/wide_files.h"

namespace testing_support {
namespace {

constexpr std::size_t kMiB = 1 << 20;

std::vector<std::string> temporariesIn(const std::string& directory) {
  std::vector<std::string> found;
  for (const std::string& name : listNames(directory))
    if (name.rfind("pf", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
      found.push_back(name);
  return found;
}

BOOL WINAPI refuseDirectory(LPCWSTR, LPSECURITY_ATTRIBUTES) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
CreateFileFunction realCreateFile = nullptr;

// Opening the new folder to list it is refused: a folder the call may make but not list.
HANDLE WINAPI refuseDirectoryHandle(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE model) {
  const std::wstring path = name;
  if ((flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 && disposition == OPEN_EXISTING && (access & FILE_LIST_DIRECTORY) != 0 &&
      path.compare(path.rfind(L'\\') + 1, 3, L"pfs") == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return realCreateFile(name, access, share, security, disposition, flags, model);
}

// A destination where files may be made but folders may not (an ACL granting "create
// files" only, as on drop-box shares), or where a new folder cannot be opened: the
// temporaries go in the destination itself, with the same promises.
class ADestinationWithoutAScratchDirectory : public ::testing::TestWithParam<bool> {};

TEST_P(ADestinationWithoutAScratchDirectory, GetsEveryOutput) {
  const bool noFolder = GetParam();
  piecefile_tools::ImportPatch refusal(library().module(), "KERNEL32.dll",
                                       noFolder ? "CreateDirectoryW" : "CreateFileW",
                                       noFolder ? reinterpret_cast<void*>(refuseDirectory)
                                                : reinterpret_cast<void*>(refuseDirectoryHandle));
  if (!noFolder) realCreateFile = reinterpret_cast<CreateFileFunction>(refusal.original());
  TestDir source, pieces, restored;
  const Bytes original = patternBytes(1, 3 * kMiB + 5);
  writeFile(source / "big.bin", original);
  ASSERT_EQ(library().divide(source.path(), pieces.path(), kMiB, 1), "");
  const auto names = pieceNames("big.", "bin", 4);
  expectPieces(pieces.path(), names, original, kMiB);
  expectExactly(pieces.path(), names);
  expectExactly(source.path(), {});

  ASSERT_EQ(library().assemble(pieces.path(), restored.path(), 1), "");
  expectExactly(restored.path(), {"big.bin"});
  EXPECT_TRUE(readFile(restored / "big.bin") == original);
  expectExactly(pieces.path(), {});

  // A protected file is still never replaced, and a failure leaves no temporary.
  writeFile(source / "again.bin", original);
  const Bytes existing = patternBytes(2, 9);
  writeFile(pieces / "again.004003bin", existing);
  setAttributes(pieces / "again.004003bin", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(library().divide(source.path(), pieces.path(), kMiB, 1), "Function DIVIDEFILE Error -> EFCreateError");
  EXPECT_TRUE(readFile(source / "again.bin") == original);
  EXPECT_TRUE(readFile(pieces / "again.004003bin") == existing);
  expectExactly(pieces.path(), {"again.004001bin", "again.004002bin", "again.004003bin"});
}

INSTANTIATE_TEST_SUITE_P(Scratch, ADestinationWithoutAScratchDirectory, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "NoNewFolder" : "NewFolderCannotBeOpened");
                         });

// piecetool, beside the test program, as another process running a call.
class OtherProcess {
 public:
  explicit OtherProcess(const std::string& arguments) {
    std::wstring command = L"\"" + Library::besideProgram(L"piecetool.exe") + L"\" " + widen(arguments) + L" --quiet";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
      throw std::runtime_error("cannot start piecetool");
    CloseHandle(process_.hThread);
  }
  ~OtherProcess() {
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, 30000);
    CloseHandle(process_.hProcess);
  }
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  bool running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
  // Frozen where it is, so that what it has made can be looked at before it is stopped.
  bool suspend() {
    using Suspend = LONG(NTAPI*)(HANDLE);
    const auto suspendProcess = reinterpret_cast<Suspend>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtSuspendProcess")));
    return suspendProcess != nullptr && suspendProcess(process_.hProcess) == 0;
  }
  // Stopped at once, as by kill -9 or a power cut: nothing of the call cleans up.
  void kill() {
    TerminateProcess(process_.hProcess, 9);
    WaitForSingleObject(process_.hProcess, 30000);
  }
  DWORD exitCode() {
    WaitForSingleObject(process_.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

bool waitFor(const std::function<bool()>& condition, const OtherProcess& process) {
  while (process.running()) {
    if (condition()) return true;
    Sleep(1);
  }
  return false;
}

std::string quoted(const std::string& path) { return "\"" + path.substr(0, path.size() - 1) + "\""; }

TEST(Scratch, WhatAStoppedCallLeftIsReclaimedByTheNextCall) {
  bool tested = false;
  for (std::size_t mib = 64; mib <= 256 && !tested; mib *= 2) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    TestDir source, destination, other;
    writeFile(source / "big.bin", patternBytes(1, mib * kMiB));
    {
      OtherProcess killed("divide " + quoted(source.path()) + " " + quoted(destination.path()) + " " +
                          std::to_string(mib / 2) + "M");
      // Frozen, then looked at: it is stopped with its temporary for certain.
      tested = waitFor([&] { return temporaryOutputSize(destination.path()) > 0; }, killed) && killed.suspend() &&
               killed.running() && temporaryOutputSize(destination.path()) > 0;
      if (!tested) continue;
      killed.kill();
    }
    ASSERT_EQ(temporariesIn(destination.path()).size(), 1u) << "the stopped call left nothing to reclaim";

    const Bytes small = patternBytes(2, 25);
    writeFile(other / "s.x", small);
    ASSERT_EQ(library().divide(other.path(), destination.path(), 10, 0), "");
    EXPECT_EQ(temporariesIn(destination.path()), std::vector<std::string>{});
    expectPieces(destination.path(), pieceNames("s.", "x", 3), small, 10);
    EXPECT_TRUE(fileExists(source / "big.bin")) << "the stopped call's input is kept";
  }
  EXPECT_TRUE(tested) << "every call ended before it could be stopped";
}

TEST(Scratch, ARunningCallsWorkIsNeverTouched) {
  bool tested = false;
  for (std::size_t mib = 64; mib <= 512 && !tested; mib *= 2) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    TestDir source, destination, other;
    const Bytes original = patternBytes(3, mib * kMiB);
    writeFile(source / "big.bin", original);
    writeFile(other / "s.x", patternBytes(4, 25));
    OtherProcess running("divide " + quoted(source.path()) + " " + quoted(destination.path()) + " 1M --delete");
    if (!waitFor([&] { return temporaryOutputSize(destination.path()) > 0; }, running)) continue;
    for (int call = 0; call < 5; ++call)
      ASSERT_EQ(library().divide(other.path(), destination.path(), 10, 0), "");
    tested = running.running();
    ASSERT_EQ(running.exitCode(), 0u);
    auto names = pieceNames("big.", "bin", static_cast<int>(mib));
    expectPieces(destination.path(), names, original, kMiB);
    const auto small = pieceNames("s.", "x", 3);
    names.insert(names.end(), small.begin(), small.end());
    expectExactly(destination.path(), names);
    expectExactly(source.path(), {});
  }
  EXPECT_TRUE(tested) << "every running call ended before the others were made";
}

// Another program looking into the scratch directory as the call ends (a virus scanner, or
// a listing as Windows makes one: both share deletion, and a call holds its scratch
// directory so that nobody can open it otherwise) does not make a finished call fail. The
// directory goes once they let go. The look is begun once the call has put its first piece
// in place, and kept until the call is over, so it is open when the call removes the
// directory.
TEST(Scratch, AListingOfTheScratchDirectoryAtTheEndIsNoFailure) {
  TestDir source, destination, empty;
  const Bytes original = patternBytes(5, 25);
  writeFile(source / "big.bin", original);
  HANDLE listing = INVALID_HANDLE_VALUE;
  std::string result;
  {
    AtImport<decltype(&SetFileInformationByHandle)> looking(
        "SetFileInformationByHandle", When::After, [&](HANDLE, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID, DWORD) {
          if (kind != FileRenameInfo || listing != INVALID_HANDLE_VALUE) return;
          const auto scratch = temporariesIn(destination.path());
          if (scratch.size() != 1) return;
          listing = CreateFileA((destination / scratch[0]).c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
          FILE_ID_BOTH_DIR_INFO entries[8];
          (void)GetFileInformationByHandleEx(listing, FileIdBothDirectoryRestartInfo, entries, sizeof entries);
        });
    result = library().divide(source.path(), destination.path(), 10, 1);
  }
  const bool listed = listing != INVALID_HANDLE_VALUE;
  const std::size_t left = temporariesIn(destination.path()).size();
  if (listed) CloseHandle(listing);
  ASSERT_TRUE(listed) << "the scratch directory was never looked into";
  EXPECT_EQ(result, "");
  EXPECT_EQ(left, 1u) << "the scratch directory went while it was being looked into";
  const auto names = pieceNames("big.", "bin", 3);
  expectPieces(destination.path(), names, original, 10);
  expectExactly(source.path(), {});
  expectExactly(destination.path(), names);

  ASSERT_EQ(library().divide(empty.path(), destination.path(), 10, 1), "");
  expectExactly(destination.path(), names);
}

// A flag-1 assembly holds every piece of its set until the whole file is in place: 999
// handles at once (under Wine, as many Unix descriptors of the wineserver).
TEST(Scratch, TheLargestSetIsJoinedWithEveryPieceHeld) {
  TestDir source, destination;
  const auto names = pieceNames("many.", "bin", 999);
  Bytes whole;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Bytes piece = patternBytes(static_cast<std::uint32_t>(k), k + 1 == names.size() ? 3 : 7);
    writeFile(source / names[k], piece);
    whole += piece;
  }
  ASSERT_EQ(library().assemble(source.path(), destination.path(), 1), "");
  expectExactly(destination.path(), {"many.bin"});
  EXPECT_TRUE(readFile(destination / "many.bin") == whole);
  expectExactly(source.path(), {});
}

}  // namespace
}  // namespace testing_support
