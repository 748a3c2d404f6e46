// A destination of any length the library accepts gets its outputs and nothing else: the
// scratch directory, whose path is some 20 units longer than the destination's, is told to
// be the one made however long that path is (Wine cannot name a file whose path is longer
// than about 260 units), and a call makes at most one, whether it can use it or not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import_patch.h"
#include "support/files.h"
#include "support/inside_call.h"
#include "support/library.h"
#include "support/pieces.h"
#include "support/wide_files.h"

namespace testing_support {
namespace {

// A directory inside parent (which exists) whose full path (no \\?\, no final "\") is
// exactly length units long, made with every directory on the way; returned with its
// final "\".
std::wstring directoryOfLength(const std::wstring& parent, std::size_t length) {
  std::wstring path = parent.substr(0, parent.size() - 1);
  if (length < path.size() + 2) throw std::logic_error("the parent is longer than that");
  while (path.size() < length) {
    const std::size_t room = length - path.size() - 1;  // after the separator
    // Components of at most 200 units, none so short that the next could not follow.
    std::size_t part = room > 200 ? 200 : room;
    if (room > 200 && room - part < 2) part = room - 2;
    path += L'\\' + std::wstring(part, static_cast<wchar_t>(L'a' + path.size() % 26));
    makeDirectoryW(path);
  }
  return path + L'\\';
}

using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
CreateFileFunction realCreateFile = nullptr;
std::wstring unlookable;  // the one directory that cannot be opened to look at: its \\?\ path, with its final "\"

// The destination cannot be opened to be looked at (an ACL that grants no listing of it):
// the scratch directory made in it cannot be told to be the one made.
HANDLE WINAPI noLookAtTheDestination(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                     DWORD disposition, DWORD flags, HANDLE model) {
  if ((flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 && (access & FILE_LIST_DIRECTORY) != 0 && (access & DELETE) == 0 &&
      std::wstring(name) == unlookable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return realCreateFile(name, access, share, security, disposition, flags, model);
}

struct Variant {
  const char* what;
  bool destinationUnlookable;
};

// Each length from 225 to 275 units (where Wine's naming gives out part-way along the
// scratch directory's path, at either bitness) and one far beyond, each call, with and
// without deleting the inputs, with the scratch directory usable and not.
TEST(PathLengths, EveryDestinationHoldsExactlyItsOutputs) {
  TestDir root;
  const std::wstring base = widen(root.path());
  std::vector<std::size_t> lengths;
  for (std::size_t length = 225; length <= 275; ++length) lengths.push_back(length);
  lengths.push_back(1000);
  const Bytes original = patternBytes(1, 25);
  int made = 0, temporaries = 0, inScratch = 0;
  AtImport<decltype(&CreateDirectoryW)> counting("CreateDirectoryW", When::Before,
                                                 [&](LPCWSTR, LPSECURITY_ATTRIBUTES) { ++made; });
  // Where each temporary is made: in the call's scratch directory, or among the outputs.
  AtImport<decltype(&CreateFileW), 1> temporary("CreateFileW", When::Before,
                                                [&](LPCWSTR name, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                                                    DWORD, HANDLE) {
                                                  if (disposition != CREATE_NEW) return;
                                                  const std::wstring path(name);
                                                  const auto last = path.rfind(L'\\');
                                                  ++temporaries;
                                                  if (last != std::wstring::npos && path.rfind(L"\\pfs", last - 1) != std::wstring::npos &&
                                                      path.find(L'\\', path.rfind(L"\\pfs", last - 1) + 1) == last)
                                                    ++inScratch;
                                                });
  for (const Variant& variant : {Variant{"a scratch directory of its own", false},
                                 Variant{"a destination that cannot be looked at", true}}) {
    for (const std::int32_t deleting : {0, 1}) {
      for (const std::size_t length : lengths) {
        SCOPED_TRACE(std::string(variant.what) + ", flag " + std::to_string(deleting) + ", " + std::to_string(length) +
                     " units");
        const std::wstring case_ = base + L"v" + std::to_wstring(variant.destinationUnlookable) + L"f" +
                                   std::to_wstring(deleting) + L"\\";
        for (const wchar_t* part : {L"", L"s\\", L"c\\", L"j\\"}) makeDirectoryW(case_ + part);
        const std::wstring source = case_ + L"s\\";
        const std::wstring cut = directoryOfLength(case_ + L"c\\", length);
        const std::wstring joined = directoryOfLength(case_ + L"j\\", length);
        writeFileW(source + L"m.bin", original);
        const auto pieces = pieceNames("m.", "bin", 3);
        std::vector<std::wstring> widePieces;
        for (const std::string& piece : pieces) widePieces.push_back(widen(piece));

        {
          piecefile_tools::ImportPatch refusal(library().module(), "KERNEL32.dll", "CreateFileW",
                                               reinterpret_cast<void*>(noLookAtTheDestination));
          realCreateFile = reinterpret_cast<CreateFileFunction>(refusal.original());
          unlookable = variant.destinationUnlookable ? longPath(cut) : std::wstring();
          made = temporaries = inScratch = 0;
          ASSERT_EQ(library().divide(utf8(longPath(source)), utf8(longPath(cut)), 10, deleting), "");
          EXPECT_EQ(made, 1) << "scratch directories made by one call";
          EXPECT_EQ(temporaries, 3);
          EXPECT_EQ(inScratch, variant.destinationUnlookable ? 0 : 3) << "temporaries made in the scratch directory";
          unlookable = variant.destinationUnlookable ? longPath(joined) : std::wstring();
          made = temporaries = inScratch = 0;
          ASSERT_EQ(library().assemble(utf8(longPath(cut)), utf8(longPath(joined)), deleting), "");
          EXPECT_EQ(made, 1) << "scratch directories made by one call";
          EXPECT_EQ(temporaries, 1);
          EXPECT_EQ(inScratch, variant.destinationUnlookable ? 0 : 1) << "temporaries made in the scratch directory";
        }
        EXPECT_EQ(listNamesW(joined), std::vector<std::wstring>{L"m.bin"});
        EXPECT_TRUE(readFileW(joined + L"m.bin") == original);
        EXPECT_EQ(listNamesW(cut), deleting == 1 ? std::vector<std::wstring>{} : widePieces);
        EXPECT_EQ(listNamesW(source), deleting == 1 ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"m.bin"});
        removeTreeW(case_);
      }
    }
  }
}

}  // namespace
}  // namespace testing_support
