/*
 * Reads sizes out of directory listings while another process may still be writing. One lookup
 * matches a caller's pattern; the other goes from a scratch directory to the output inside it.
 * Both return -1 when nothing fits.
 */
#include "support/midway.h"

#include <windows.h>

#include "support/files.h"

namespace testing_support {

long long sizeOfMatch(const std::string& directory, const std::string& pattern) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((directory + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  // The high half is widened before the shift: 1 and 0 give 4294967296.
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

long long temporaryOutputSize(const std::string& directory) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((directory + "pf*.tmp").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  FindClose(find);
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  // A running call holds its scratch directory with the right to delete it.
  for (const ListedEntry& entry : listSharingDeletion(directory + data.cFileName + "\\"))
    if (!entry.isDirectory && entry.name.rfind("pf", 0) == 0) return entry.size;
  return -1;
}

}  // namespace testing_support
