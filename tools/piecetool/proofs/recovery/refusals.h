#pragma once
// How piecetool words what the PAR 2.0 reader refuses: the reader says why as a value,
// piecetool says it to the user.
#include <string>
#include <utility>

#include "par2/format/recovery_set.h"

namespace piecetool {

// A name from a PAR2 file as it can be shown: quoted, control characters and bytes that
// are no UTF-8 written out (<NUL>, <U+001F>, <0xFF>), a very long one cut short.
std::wstring shownName(const std::string& utf8);

// What is wrong with a set the reader found unusable, and why: {"names a file outside the
// directory", "'x.001001y\..\victim.txt'"}.
std::pair<std::wstring, std::wstring> refusalWords(const par2::RecoverySet& set);

}  // namespace piecetool
