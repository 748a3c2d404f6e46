#pragma once
// Whether the directory's file system can hold a file under a name at all: asked before a
// repair starts (and by check, which says what repair would), so that a piece whose name
// cannot be made is said at once, not after the whole rebuild. Windows holds any name
// the reader lets through; Wine keeps names as UTF-8 on the Unix side, where one name
// holds at most 255 bytes, and a longer one cannot be made (nor found).
#include <string>

namespace par2 {

// Empty when a file can be made under name; otherwise why not, in words.
std::wstring nameWontFit(const std::wstring& name);

}  // namespace par2
