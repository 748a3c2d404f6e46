/*
 * Writes text to the standard streams, choosing the form anew at each call by whether the stream
 * is a console.
 */
#include "platform/output.h"

#include <windows.h>

#include <new>

#include "fs/ansi.h"

namespace piecetool {

namespace {

HANDLE handleOf(Stream stream) { return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

}  // namespace

bool isConsole(Stream stream) {
  DWORD mode = 0;
  // GetConsoleMode fails on a file or a pipe, which is what tells them from a console.
  return GetConsoleMode(handleOf(stream), &mode) != 0;
}

void write(Stream stream, const std::wstring& text) {
  HANDLE handle = handleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
  if (isConsole(stream)) {
    DWORD written = 0;
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const std::string bytes = toUtf8(text);
  for (std::size_t at = 0; at < bytes.size();) {
    DWORD written = 0;
    // One call may take only part of the bytes, so the loop goes on from there. Stopping at zero
    // written keeps it from running forever.
    if (!WriteFile(handle, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) || written == 0)
      return;
    at += written;
  }
}

void say(const std::wstring& message) { write(Stream::Err, L"piecetool: " + message + L"\n"); }

std::wstring fromAnsi(const std::string& text) {
  auto wide = piecefile::fs::textFromAnsi(text);
  if (!wide) throw std::bad_alloc();
  return std::wstring(wide->view());
}

}  // namespace piecetool
