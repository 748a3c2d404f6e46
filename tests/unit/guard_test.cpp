#include "boundary/guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace piecefile {
namespace {

template <typename Failure>
const char* raise() {
  throw Failure();
}

const char* raiseOther() { throw std::runtime_error("not of the family"); }

TEST(Guard, TurnsEveryFailureIntoItsConstantText) {
  const struct {
    const char* (*call)();
    const char* divideText;
    const char* assembleText;
  } cases[] = {
      {raise<std::bad_alloc>, "Function DIVIDEFILE Error -> EOutOfMemory", "Function ASSEMBLEFILE Error -> EOutOfMemory"},
      {raise<EFOpenError>, "Function DIVIDEFILE Error -> EFOpenError", "Function ASSEMBLEFILE Error -> EFOpenError"},
      {raise<EFCreateError>, "Function DIVIDEFILE Error -> EFCreateError",
       "Function ASSEMBLEFILE Error -> EFCreateError"},
      {raise<EReadError>, "Function DIVIDEFILE Error -> EReadError", "Function ASSEMBLEFILE Error -> EReadError"},
      {raise<EWriteError>, "Function DIVIDEFILE Error -> EWriteError", "Function ASSEMBLEFILE Error -> EWriteError"},
      {raise<EInOutError>, "Function DIVIDEFILE Error -> EInOutError", "Function ASSEMBLEFILE Error -> EInOutError"},
      {raiseOther, "Function DIVIDEFILE Error -> Exception", "Function ASSEMBLEFILE Error -> Exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.divideText);
    const char* divideText = guarded(Operation::Divide, c.call);
    const char* again = guarded(Operation::Divide, c.call);
    EXPECT_STREQ(divideText, c.divideText);
    EXPECT_EQ(divideText, again) << "the same failure must give the same constant text";
    EXPECT_STREQ(guarded(Operation::Assemble, c.call), c.assembleText);
  }
}

}  // namespace
}  // namespace piecefile
