#pragma once
#include <exception>
#include <string>

namespace piecefile_tools {

// Why a Win32 call failed, in words a user can act on ("another program has it open"),
// from the code GetLastError gave.
std::wstring errorWords(unsigned long code);

// The words for the error of the Win32 call that just failed, or otherwise where it set
// none.
std::wstring lastErrorWords(const wchar_t* otherwise = L"Windows gave no reason");

// What stopped a step that threw: "the memory ran out", or the exception's own text.
std::wstring exceptionWords(const std::exception& failure);

}  // namespace piecefile_tools
