#pragma once
// A drive letter of its own for a test, mapped to a fresh directory and unmapped when done.
// Under Wine a drive is a link in the prefix's dosdevices directory (Wine's DefineDosDeviceW
// records a mapping that file calls do not follow); on Windows it is DefineDosDeviceW,
// as subst does it.
#include <memory>
#include <string>

#include "support/files.h"

namespace testing_support {

class ScratchDrive {
 public:
  ScratchDrive();  // throws when no letter is free or the mapping fails
  ~ScratchDrive();
  ScratchDrive(const ScratchDrive&) = delete;
  ScratchDrive& operator=(const ScratchDrive&) = delete;

  // "Q:\".
  const std::string& root() const { return root_; }
  // The directory the drive shows, as a path that does not go through the drive.
  const std::string& directory() const { return directory_->path(); }

 private:
  void take(char letter);

  std::unique_ptr<TestDir> directory_;  // what the drive shows
  std::string root_;
  std::wstring device_;  // "Q:"
  std::string link_;     // under Wine: the Linux path of the dosdevices link
};

// Whether this program names the drive's directory by the drive's letter: under Wine only
// once it has noticed the mapping, which it does at most once a second.
bool namesByItsLetter(const ScratchDrive& drive);

}  // namespace testing_support
