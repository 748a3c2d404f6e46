#pragma once
// Expectations about piece files on disk.
#include <functional>
#include <string>
#include <vector>

#include "support/files.h"

namespace testing_support {

// "movie." "avi" 3 -> movie.003001avi .. movie.003003avi, written out independently
// of the library's own naming code.
std::vector<std::string> pieceNames(const std::string& stem, const std::string& tail, int count);

// Checks that the named pieces in directory are original cut at multiples of pieceSize,
// byte for byte, the last holding the remainder.
void expectPieces(const std::string& directory, const std::vector<std::string>& names, const Bytes& original,
                  std::size_t pieceSize);

// No temporary or half-written file is left: the directory holds exactly these names.
void expectExactly(const std::string& directory, std::vector<std::string> names);

// The ways an existing file can stand in the way of an output: an attribute that
// forbids replacing it, or another program holding it open with no sharing.
struct Obstacle {
  const char* label;
  DWORD attributes;  // 0: held open instead
};
extern const Obstacle kObstacles[4];

// The result of call(), made while the file at path stands in the way.
std::string whileObstructed(const std::string& path, const Obstacle& obstacle,
                            const std::function<std::string()>& call);

}  // namespace testing_support
