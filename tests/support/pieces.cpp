/*
 * Builds expected piece names, compares pieces on disk with slices of the original bytes, and runs
 * a call while a file is obstructed. The checks report through gtest and return nothing, so a
 * fatal failure ends only the helper and the calling test goes on.
 */
#include "support/pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace testing_support {

std::vector<std::string> pieceNames(const std::string& stem, const std::string& tail, int count) {
  std::vector<std::string> names;
  for (int index = 1; index <= count; ++index) {
    char field[8];
    // Count first, then index: 3 and 1 give 003001. Six digits and the terminator fit in field.
    std::snprintf(field, sizeof field, "%03d%03d", count, index);
    names.push_back(stem + field + tail);
  }
  return names;
}

void expectPieces(const std::string& directory, const std::vector<std::string>& names, const Bytes& original,
                  std::size_t pieceSize) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(fileExists(directory + names[i]));
    const Bytes piece = readFile(directory + names[i]);
    // The last piece takes what is left: 25 bytes in pieces of 10 are expected as 10, 10 and 5.
    const std::size_t expected = std::min(pieceSize, original.size() - offset);
    ASSERT_EQ(piece.size(), expected);
    EXPECT_TRUE(piece == original.substr(offset, expected)) << "piece bytes differ from the original";
    offset += expected;
  }
  EXPECT_EQ(offset, original.size()) << "the pieces do not cover the whole file";
}

void expectExactly(const std::string& directory, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listNames(directory), names);
}

const Obstacle kObstacles[4] = {{"read-only", FILE_ATTRIBUTE_READONLY},
                                 {"hidden", FILE_ATTRIBUTE_HIDDEN},
                                 {"system", FILE_ATTRIBUTE_SYSTEM},
                                 {"locked", 0}};

std::string whileObstructed(const std::string& path, const Obstacle& obstacle,
                            const std::function<std::string()>& call) {
  if (obstacle.attributes != 0) {
    setAttributes(path, obstacle.attributes);
    return call();
  }
  // The lock object lives until call() has returned. The attribute branch leaves its attribute set
  // afterwards.
  ExclusiveLock lock(path);
  return call();
}

}  // namespace testing_support
