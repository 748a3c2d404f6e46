/*
 * Turns failures into short phrases that fit after a colon in a message. A Win32 code is matched
 * against a list of common causes first, and only other codes go to the system's own message text,
 * which is trimmed to the same style and tagged with the number. lastErrorWords reads the thread's
 * last error and hands it to errorWords, while exceptionWords sorts an exception by its type.
 */
#include "common/error_words.h"

#include <windows.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "common/utf8.h"

namespace piecefile_tools {

std::wstring errorWords(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return L"it does not exist";
    case ERROR_ACCESS_DENIED: return L"access is denied";
    case ERROR_SHARING_VIOLATION: return L"another program has it open";
    case ERROR_LOCK_VIOLATION: return L"another program has locked part of it";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return L"the disk is full";
    case ERROR_WRITE_PROTECT: return L"the disk is write-protected";
    case ERROR_CRC: return L"the disk reports a data error";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return L"the memory ran out";
    default: break;
  }
  wchar_t* text = nullptr;
  // Windows allocates the buffer and puts its address in text, hence the cast; on failure length
  // is 0 and text stays null, which LocalFree accepts.
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 ? std::wstring(text, length) : std::wstring();
  LocalFree(text);
  // Messages written for an insert ("%1 is not a valid Win32 application") say "it".
  for (std::size_t at = words.find(L"%1"); at != std::wstring::npos; at = words.find(L"%1", at))
    words.replace(at, 2, L"it");
  // System messages end in a full stop and a line break: on an English system code 6 becomes "The
  // handle is invalid (Windows error 6)".
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.' || words.back() == L' '))
    words.pop_back();
  return (words.empty() ? L"Windows error " : words + L" (Windows error ") + std::to_wstring(code) +
         (words.empty() ? L"" : L")");
}

std::wstring lastErrorWords(const wchar_t* otherwise) {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? errorWords(error) : std::wstring(otherwise);
}

std::wstring exceptionWords(const std::exception& failure) {
  // A container asked for more than it can hold is a memory shortage too.
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr || dynamic_cast<const std::length_error*>(&failure) != nullptr)
    return L"the memory ran out";
  if (dynamic_cast<const Failure*>(&failure) != nullptr) return fromUtf8(failure.what());
  if (dynamic_cast<const std::system_error*>(&failure) != nullptr) return L"Windows could not start a thread or a lock";
  return L"an unexpected failure";
}

}  // namespace piecefile_tools
