#include "support/wide_files.h"

#include <algorithm>
#include <stdexcept>

namespace testing_support {

std::wstring widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call measures and the second converts. With an explicit length no terminator is
  // counted, but a length of zero is an error to the API, hence the early return.
  const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
  return wide;
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &narrow[0], bytes, nullptr, nullptr);
  return narrow;
}

std::wstring longPath(const std::wstring& path) {
  // Already in the long form: it is kept literally, so "/" and ".." in it stay unresolved.
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
  // The measuring call counts the terminator and the filling call does not: C:\a needs 5 and then
  // returns 4. A length of needed or more means the path grew between the two calls.
  if (length == 0 || length >= needed) throw std::runtime_error("no full path for " + utf8(path));
  full.resize(length);
  // \\server\share\a becomes \\?\UNC\server\share\a, its two leading backslashes dropped.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

void writeFileW(const std::wstring& path, const Bytes& bytes) {
  HANDLE file = CreateFileW(longPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + utf8(path));
  DWORD written = 0;
  // CREATE_ALWAYS has already left an empty file, so empty content needs no write.
  const BOOL ok = bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || (!bytes.empty() && written != bytes.size())) throw std::runtime_error("cannot write " + utf8(path));
}

Bytes readFileW(const std::wstring& path) {
  HANDLE file = CreateFileW(longPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + utf8(path));
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  Bytes bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  const BOOL ok = bytes.empty() || ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  if (!ok || got != bytes.size()) throw std::runtime_error("cannot read " + utf8(path));
  return bytes;
}

bool fileExistsW(const std::wstring& path) {
  return GetFileAttributesW(longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void makeDirectoryW(const std::wstring& path) {
  if (!CreateDirectoryW(longPath(path).c_str(), nullptr)) throw std::runtime_error("cannot make " + utf8(path));
}

void setAttributesW(const std::wstring& path, DWORD attributes) {
  if (!SetFileAttributesW(longPath(path).c_str(), attributes))
    throw std::runtime_error("cannot set attributes of " + utf8(path));
}

std::vector<std::wstring> listNamesW(const std::wstring& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((longPath(directory) + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

void removeTreeW(const std::wstring& directory) {
  const std::wstring root = longPath(directory);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((root + L"*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // In a do-while loop, continue goes to the condition, so the search still advances.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = root + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Contents go before their directory, since RemoveDirectoryW takes only an empty one.
        removeTreeW(path + L"\\");
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    // An open search handle would keep the directory from disappearing, so it is closed before the
    // removal.
    FindClose(find);
  }
  RemoveDirectoryW(root.c_str());
}

}  // namespace testing_support
