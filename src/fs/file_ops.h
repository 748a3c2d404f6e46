#pragma once
#include <string>

namespace piecefile::fs {

// Whether a file of that name exists and is read-only, hidden or system: such a file
// is never replaced by an output.
bool isProtected(const std::string& path);

// Deletes an input whose bytes are safely elsewhere, clearing a read-only attribute
// first. Throws EInOutError when the file stays.
void removeInput(const std::string& path);

}  // namespace piecefile::fs
