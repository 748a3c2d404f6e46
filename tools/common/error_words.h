#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace piecefile_tools {

// A failure the tools word themselves ("movie.003002avi could not be read: ..."): its
// text is said as it is. The runtime's own exceptions carry a library's internal names
// ("vector<bool>::_M_fill_insert"), which tell a user nothing: they are never shown.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& utf8) : std::runtime_error(utf8) {}
};

// Why a Win32 call failed, in words a user can act on ("another program has it open"),
// from the code GetLastError gave.
std::wstring errorWords(unsigned long code);

// The words for the error of the Win32 call that just failed, or otherwise where it set
// none.
std::wstring lastErrorWords(const wchar_t* otherwise = L"Windows gave no reason");

// What stopped a step that threw: "the memory ran out" (also for a size the runtime
// refuses to hold), a Failure's own text, or words of ours for any other exception.
std::wstring exceptionWords(const std::exception& failure);

}  // namespace piecefile_tools
