#pragma once
// The Linux side of the Wine machine the tests run on, for what no Windows program can
// do: act on a file without regard to Windows share modes.
#include <string>

namespace testing_support {

// The Linux path of a Windows path (Wine's wine_get_unix_file_name).
std::string unixPath(const std::string& windowsPath);

// Runs command with /bin/sh and waits for it; false when it could not be started or did
// not finish within 30 seconds.
bool runUnix(const std::string& command);

}  // namespace testing_support
