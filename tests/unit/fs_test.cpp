// The file layer names each failed operation with its failure class, and a temporary
// output never outlives a failure.
#include <gtest/gtest.h>

#include "fs/failures.h"
#include "fs/file_ops.h"
#include "fs/input_file.h"
#include "fs/temp_output.h"
#include "support/files.h"
#include "support/pieces.h"

namespace piecefile::fs {
namespace {

using testing_support::ExclusiveLock;
using testing_support::expectExactly;
using testing_support::patternBytes;
using testing_support::readFile;
using testing_support::TestDir;
using testing_support::writeFile;

template <typename Failure, typename Call>
void expectFailure(Call&& call) {
  try {
    call();
    ADD_FAILURE() << "no failure raised";
  } catch (const Failure&) {
  } catch (const FileFailure& other) {
    ADD_FAILURE() << "raised kind " << static_cast<int>(other.kind());
  }
}

TEST(FileLayer, InputsThatCannotBeReadRaiseOpenOrReadErrors) {
  TestDir dir;
  writeFile(dir / "f", patternBytes(1, 10));
  expectFailure<EFOpenError>([&] { InputFile input(dir / "missing"); });
  {
    ExclusiveLock lock(dir / "f");
    expectFailure<EFOpenError>([&] { InputFile input(dir / "f"); });
  }
  expectFailure<EFOpenError>([&] { InputFile input(dir.path()); });  // a directory is not a file
  InputFile input(dir / "f");
  EXPECT_EQ(input.size(), 10u);
  char buffer[16];
  expectFailure<EReadError>([&] { input.readExactly(buffer, sizeof buffer); });  // ends early
}

TEST(FileLayer, InputsThatCannotBeDeletedRaiseInOutError) {
  TestDir dir;
  writeFile(dir / "f", patternBytes(1, 10));
  expectFailure<EInOutError>([&] { removeInput(dir / "missing"); });
  {
    ExclusiveLock lock(dir / "f");
    expectFailure<EInOutError>([&] { removeInput(dir / "f"); });
  }
  testing_support::setAttributes(dir / "f", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  removeInput(dir / "f");
  expectExactly(dir.path(), {});
}

TEST(FileLayer, TemporaryOutputsVanishUnlessCommitted) {
  TestDir dir;
  expectFailure<EFCreateError>([&] { TempOutput output(dir / "missing\\"); });
  {
    TempOutput output(dir.path());
    output.write("abc", 3);
  }
  expectExactly(dir.path(), {});

  writeFile(dir / "target", patternBytes(2, 5));
  {
    TempOutput output(dir.path());
    output.write("abc", 3);
    ExclusiveLock lock(dir / "target");
    expectFailure<EFCreateError>([&] { output.commit(dir / "target", false); });
  }
  expectExactly(dir.path(), {"target"});
  EXPECT_TRUE(readFile(dir / "target") == patternBytes(2, 5));

  {
    TempOutput output(dir.path());
    output.write("abc", 3);
    output.commit(dir / "target", true);
  }
  expectExactly(dir.path(), {"target"});
  EXPECT_EQ(readFile(dir / "target"), "abc");
}

}  // namespace
}  // namespace piecefile::fs
