// Calls that run out of memory: the library's allocations are made to fail, from the
// first one on, then from the second one on, and so on until a call needs no more than
// it was given. Every call must come back with EOutOfMemory (or succeed), lose no byte
// and leave no temporary file behind, however early the memory ran out.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>

#include "support/files.h"
#include "import_patch.h"
#include "support/library.h"
#include "support/pieces.h"

namespace testing_support {
namespace {

// The allocations the library may still make before every further one fails.
std::atomic<long> allocationsLeft{-1};  // below 0: no limit
std::atomic<long> allocationsRefused{0};

using Malloc = void*(__cdecl*)(size_t);
using Calloc = void*(__cdecl*)(size_t, size_t);
using Realloc = void*(__cdecl*)(void*, size_t);
Malloc realMalloc;
Calloc realCalloc;
Realloc realRealloc;

bool mayAllocate() {
  long left = allocationsLeft.load();
  while (left > 0 && !allocationsLeft.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 0) ++allocationsRefused;
  return left != 0;
}
void* __cdecl limitedMalloc(size_t size) { return mayAllocate() ? realMalloc(size) : nullptr; }
void* __cdecl limitedCalloc(size_t count, size_t size) { return mayAllocate() ? realCalloc(count, size) : nullptr; }
void* __cdecl limitedRealloc(void* block, size_t size) { return mayAllocate() ? realRealloc(block, size) : nullptr; }

// The library's memory, limited for as long as this lives.
class MemoryLimit {
 public:
  MemoryLimit()
      : malloc_(library().module(), "msvcrt.dll", "malloc", reinterpret_cast<void*>(limitedMalloc)),
        calloc_(library().module(), "msvcrt.dll", "calloc", reinterpret_cast<void*>(limitedCalloc)),
        realloc_(library().module(), "msvcrt.dll", "realloc", reinterpret_cast<void*>(limitedRealloc)) {
    realMalloc = reinterpret_cast<Malloc>(malloc_.original());
    realCalloc = reinterpret_cast<Calloc>(calloc_.original());
    realRealloc = reinterpret_cast<Realloc>(realloc_.original());
  }
  ~MemoryLimit() { allocationsLeft = -1; }
  void allow(long allocations) {
    allocationsLeft = allocations;
    allocationsRefused = 0;
  }
  bool refusedAny() const { return allocationsRefused.load() > 0; }

 private:
  piecefile_tools::ImportPatch malloc_, calloc_, realloc_;
};

const char kDivideOutOfMemory[] = "Function DIVIDEFILE Error -> EOutOfMemory";
const char kAssembleOutOfMemory[] = "Function ASSEMBLEFILE Error -> EOutOfMemory";

TEST(OutOfMemory, DivideStopsCleanlyWhereverTheMemoryRunsOut) {
  MemoryLimit limit;
  const std::map<std::string, Bytes> files = {{"a.x", patternBytes(1, 25)}, {"b.x", patternBytes(2, 21)}};
  long allocations = 0;
  for (;; ++allocations) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(allocations));
    TestDir source, destination;
    for (const auto& [name, bytes] : files) writeFile(source / name, bytes);
    limit.allow(allocations);
    const std::string result = library().divide(source.path(), destination.path(), 10, 1);
    const bool ranOut = limit.refusedAny();
    limit.allow(-1);

    std::vector<std::string> expected;
    for (const auto& [name, bytes] : files) {
      const auto names = pieceNames(name.substr(0, 2), "x", 3);
      if (fileExists(source / name)) {
        // Kept whole, with at most its first pieces written, each of them complete.
        EXPECT_TRUE(readFile(source / name) == bytes) << name;
        for (std::size_t k = 0; k < names.size() && fileExists(destination / names[k]); ++k) {
          EXPECT_TRUE(readFile(destination / names[k]) == bytes.substr(k * 10, 10)) << names[k];
          expected.push_back(names[k]);
        }
      } else {
        expectPieces(destination.path(), names, bytes, 10);
        expected.insert(expected.end(), names.begin(), names.end());
      }
    }
    expectExactly(destination.path(), expected);  // and no temporary file
    if (result.empty() && !ranOut) break;
    ASSERT_EQ(result, kDivideOutOfMemory);
    ASSERT_LT(allocations, 1000) << "a call that never gets enough memory";
  }
  EXPECT_GE(allocations, 4) << "the call should need several allocations, each of which can fail";
}

TEST(OutOfMemory, AssembleStopsCleanlyWhereverTheMemoryRunsOut) {
  MemoryLimit limit;
  const std::vector<std::string> sets = {"a.", "b."};
  auto pieceBytes = [](std::size_t set, std::size_t index) {
    return patternBytes(static_cast<std::uint32_t>(set * 10 + index), 10);
  };
  long allocations = 0;
  for (;; ++allocations) {
    SCOPED_TRACE("allocations allowed: " + std::to_string(allocations));
    TestDir source, destination;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const auto names = pieceNames(sets[s], "x", 3);
      for (std::size_t i = 0; i < names.size(); ++i) writeFile(source / names[i], pieceBytes(s, i));
    }
    limit.allow(allocations);
    const std::string result = library().assemble(source.path(), destination.path(), 1);
    const bool ranOut = limit.refusedAny();
    limit.allow(-1);

    std::vector<std::string> outputs;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      const std::string output = sets[s] + "x";
      const auto names = pieceNames(sets[s], "x", 3);
      Bytes whole;
      for (std::size_t i = 0; i < names.size(); ++i) whole += pieceBytes(s, i);
      if (fileExists(destination / output)) {
        EXPECT_TRUE(readFile(destination / output) == whole) << output;
        outputs.push_back(output);
      } else {
        for (std::size_t i = 0; i < names.size(); ++i)
          EXPECT_TRUE(fileExists(source / names[i]) && readFile(source / names[i]) == pieceBytes(s, i)) << names[i];
      }
    }
    expectExactly(destination.path(), outputs);  // and no temporary file
    if (result.empty() && !ranOut) break;
    ASSERT_EQ(result, kAssembleOutOfMemory);
    ASSERT_LT(allocations, 1000) << "a call that never gets enough memory";
  }
  EXPECT_GE(allocations, 4) << "the call should need several allocations, each of which can fail";
}

}  // namespace
}  // namespace testing_support
