#pragma once
#include <string_view>

#include "base/failure.h"
#include "base/text.h"

namespace piecefile::fs {

// 8-bit text from a host, in UTF-16 exactly as the ANSI file calls would read it: in the
// code page they use (the ANSI one, or the OEM one where the host chose that), with every
// byte sequence converted, none refused.
Result<Text> textFromAnsi(std::string_view bytes) noexcept;

}  // namespace piecefile::fs
