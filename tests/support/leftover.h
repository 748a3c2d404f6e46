#pragma once
// What a stopped call leaves, made for a test: a file or directory marked through a handle
// as the library marks what it makes among other people's files (fs/mark.h).
#include <string>

namespace testing_support {

// Marks the file or directory at path (ANSI) as a stopped call of the library leaves it.
void markAsLeftover(const std::string& path);

// Whether it carries that mark now.
bool carriesTheMark(const std::string& path);

}  // namespace testing_support
