// The main of every GoogleTest program here. GoogleTest's own returns 0 when every test
// was skipped, which a run could not tell from a pass: a program whose tests were all
// skipped (its environment lacks what they need) returns 77 instead, the code CTest is
// told means skipped and the bundle's run-tests.cmd counts as skipped. When
// PIECEFILE_SKIPPED_FILE names a file, the number of skipped tests is written to it, so
// run-tests.cmd can say so without reading the output. The name is read and opened wide:
// the bundle's folder may be one the ANSI code page cannot spell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (const wchar_t* path = _wgetenv(L"PIECEFILE_SKIPPED_FILE")) {
    if (std::FILE* file = _wfopen(path, L"w")) {
      std::fprintf(file, "%d\n", run.skipped_test_count());
      std::fclose(file);
    }
  }
  if (result == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count()) return 77;
  return result;
}
