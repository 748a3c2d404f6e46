#pragma once
// Why the library could not use a name, told from what stands there now, in the words a
// user can act on ("a file of that name is read-only"). Empty when nothing is seen in the
// way: then the caller says what the library's own result tells.
#include <string>

namespace piecetool {

// Why no output could take the name directory + name.
std::wstring whyNoOutputAt(const std::wstring& directory, const std::wstring& name);

// Why the file directory + name could not be read, or deleted once it was used.
std::wstring whyNotUsable(const std::wstring& directory, const std::wstring& name);

}  // namespace piecetool
