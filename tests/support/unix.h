#pragma once
// The Linux side of the Wine machine the tests run on, for what no Windows program can
// do: act on a file without regard to Windows share modes.
#include <string>

namespace testing_support {

// The Linux path of a Windows path (Wine's wine_get_unix_file_name).
std::string unixPath(const std::string& windowsPath);

// A command run by /bin/sh in the background.
class UnixJob {
 public:
  explicit UnixJob(const std::string& command);  // throws when it cannot be started
  ~UnixJob();
  UnixJob(const UnixJob&) = delete;
  UnixJob& operator=(const UnixJob&) = delete;

  // Waits for the command to end; false when it did not within 30 seconds. Its standard
  // output, when it has ended, is in output().
  bool wait();
  const std::string& output() const { return output_; }

 private:
  std::string marker_;  // written by the command when it ends, holding its output
  std::string output_;
};

// Runs command and waits for it; false when it could not be started or did not finish
// within 30 seconds.
bool runUnix(const std::string& command);

}  // namespace testing_support
