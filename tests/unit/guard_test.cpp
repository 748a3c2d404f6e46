/*
 * Runs guarded() over a stub body for success and for each listed failure kind, under both
 * operations. Success must give an empty text; a failure must give the text naming the operation
 * and the error.
 */
#include "boundary/guard.h"

#include <gtest/gtest.h>

namespace piecefile {
namespace {

TEST(Guard, TurnsEveryOutcomeIntoItsConstantText) {
  const struct {
    Status outcome;
    const char* divideText;
    const char* assembleText;
  } cases[] = {
      {Status(), "", ""},
      {FailureKind::OutOfMemory, "Function DIVIDEFILE Error -> EOutOfMemory", "Function ASSEMBLEFILE Error -> EOutOfMemory"},
      {FailureKind::FOpenError, "Function DIVIDEFILE Error -> EFOpenError", "Function ASSEMBLEFILE Error -> EFOpenError"},
      {FailureKind::FCreateError, "Function DIVIDEFILE Error -> EFCreateError",
       "Function ASSEMBLEFILE Error -> EFCreateError"},
      {FailureKind::ReadError, "Function DIVIDEFILE Error -> EReadError", "Function ASSEMBLEFILE Error -> EReadError"},
      {FailureKind::WriteError, "Function DIVIDEFILE Error -> EWriteError", "Function ASSEMBLEFILE Error -> EWriteError"},
      {FailureKind::InOutError, "Function DIVIDEFILE Error -> EInOutError", "Function ASSEMBLEFILE Error -> EInOutError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.divideText);
    // The body does no file work and only hands back the case's outcome, so the text depends on
    // nothing else.
    const auto body = [&] { return c.outcome; };
    const char* divideText = guarded(Operation::Divide, body);
    EXPECT_STREQ(divideText, c.divideText);
    // EXPECT_EQ on two char pointers compares addresses, not characters: an equal text in a fresh
    // buffer would fail here.
    EXPECT_EQ(divideText, guarded(Operation::Divide, body)) << "the same outcome must give the same constant text";
    EXPECT_STREQ(guarded(Operation::Assemble, body), c.assembleText);
  }
}

}  // namespace
}  // namespace piecefile
