#pragma once
#include <exception>
#include <string>

namespace piecetool {

// Why a Win32 call failed, in words a user can act on ("another program has it open"),
// from the code GetLastError gave.
std::wstring errorWords(unsigned long code);

// What stopped a step that threw: "the memory ran out", or the exception's own text.
std::wstring exceptionWords(const std::exception& failure);

}  // namespace piecetool
