#pragma once
// File helpers on the wide Win32 calls, for names outside any code page and paths of any
// length. A path is a plain Windows path (C:\..., relative, with "/" or ".."); each
// helper makes it a \\?\ path first.
#include <windows.h>

#include <string>
#include <vector>

#include "support/files.h"

namespace testing_support {

// An ASCII (or code page) text as UTF-16, the way the ANSI calls read it.
std::wstring widen(const std::string& text);
// UTF-16 as UTF-8, for messages.
std::string utf8(const std::wstring& text);

std::wstring longPath(const std::wstring& path);

void writeFileW(const std::wstring& path, const Bytes& bytes);
Bytes readFileW(const std::wstring& path);
bool fileExistsW(const std::wstring& path);
void makeDirectoryW(const std::wstring& path);
void setAttributesW(const std::wstring& path, DWORD attributes);

// Bare names of the files and directories of a directory (ending in "\"), sorted by
// UTF-16 unit.
std::vector<std::wstring> listNamesW(const std::wstring& directory);

// Removes a directory tree of any names and depth, clearing attributes that would stop it.
void removeTreeW(const std::wstring& directory);

}  // namespace testing_support
