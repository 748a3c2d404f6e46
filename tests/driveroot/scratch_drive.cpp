#include "driveroot/scratch_drive.h"

#include <windows.h>

#include <stdexcept>

#include "support/platform.h"
#include "support/unix.h"

namespace testing_support {
namespace {

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Letters far from those Windows gives to disks and network shares first, that no drive
// uses now.
std::string freeLetters() {
  const DWORD used = GetLogicalDrives();
  std::string letters;
  for (char letter : std::string("QRSTUVWXYPON"))
    if ((used & (1u << (letter - 'A'))) == 0) letters += letter;
  return letters;
}

// The final path Windows gives for a directory, "" when it cannot be told.
std::string finalPathOf(const std::string& directory) {
  HANDLE handle = CreateFileA(directory.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  char path[1024];
  const DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  return length > 0 && length < sizeof path ? std::string(path, length) : "";
}

}  // namespace

bool namesByItsLetter(const ScratchDrive& drive) {
  return finalPathOf(drive.directory()).find(drive.root()) != std::string::npos;
}

ScratchDrive::ScratchDrive() : directory_(std::make_unique<TestDir>()) {
  if (underWine()) {
    // Wine names C:\ by its link in the prefix's dosdevices directory: ".../dosdevices/c:/".
    const std::string driveC = unixPath("C:\\");
    const std::string devices = driveC.substr(0, driveC.find_last_of('/', driveC.size() - 2) + 1);
    if (devices.size() < 12 || devices.compare(devices.size() - 12, 12, "/dosdevices/") != 0)
      throw std::runtime_error("no dosdevices directory in " + driveC);
    const std::string target = unixPath(directory_->path());
    // Another program of the same prefix may take a free letter at the same moment: the
    // link is made only where none is (ln -T), and the next letter is tried where one is.
    for (char letter : freeLetters()) {
      const std::string link = devices + static_cast<char>(letter + ('a' - 'A')) + ":";
      UnixJob job("ln -sT '" + target + "' '" + link + "' 2>/dev/null && echo linked");
      if (!job.wait()) throw std::runtime_error("cannot link " + link + " to " + target);
      if (job.output() != "linked\n") continue;
      link_ = link;
      take(letter);
      return;
    }
    throw std::runtime_error("no free drive letter");
  }
  const std::string letters = freeLetters();
  if (letters.empty()) throw std::runtime_error("no free drive letter");
  take(letters[0]);
  if (!DefineDosDeviceW(0, device_.c_str(), widen(directory_->path()).c_str()))
    throw std::runtime_error("DefineDosDeviceW failed with error " + std::to_string(GetLastError()));
}

void ScratchDrive::take(char letter) {
  root_ = std::string(1, letter) + ":\\";
  device_ = std::wstring(1, static_cast<wchar_t>(letter)) + L":";
}

ScratchDrive::~ScratchDrive() {
  if (!link_.empty()) {
    runUnix("rm -f '" + link_ + "'");
    // Each Wine program reads the drive links again at most once a second, and meanwhile
    // knows a drive by the file index of the directory it shows: were that directory
    // removed now, a directory made soon after could be given its index and be named as
    // this drive's root. It goes once this program has let go of the letter (for half a
    // minute at most).
    for (const DWORD start = GetTickCount(); namesByItsLetter(*this) && GetTickCount() - start < 30000;) Sleep(10);
  } else {
    // The exact match removes this mapping only, never one of the same letter made since.
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, device_.c_str(),
                     widen(directory_->path()).c_str());
  }
}

}  // namespace testing_support
