/*
 * Expands the one list of failure kinds into a table of whole messages for each operation. The
 * enum comes from the same list, so a kind's value is its index in both tables, and no text is
 * built at run time.
 */
#include "boundary/result_text.h"

#include <cstddef>

namespace piecefile {

namespace {

#define PIECEFILE_DIVIDE_TEXT(kind, name) "Function DIVIDEFILE Error -> " name,
#define PIECEFILE_ASSEMBLE_TEXT(kind, name) "Function ASSEMBLEFILE Error -> " name,
// ReadError has the value 3, so it selects "Function DIVIDEFILE Error -> EReadError" here.
constexpr const char* kDivideFailures[] = {PIECEFILE_FAILURE_KINDS(PIECEFILE_DIVIDE_TEXT)};
constexpr const char* kAssembleFailures[] = {PIECEFILE_FAILURE_KINDS(PIECEFILE_ASSEMBLE_TEXT)};
#undef PIECEFILE_DIVIDE_TEXT
#undef PIECEFILE_ASSEMBLE_TEXT

}  // namespace

const char* successText() noexcept { return ""; }

const char* wrongParametersText(Operation operation) noexcept {
  return operation == Operation::Divide ? "Function DIVIDEFILE Error -> Wrong input parameters."
                                        : "Function ASSEMBLEFILE Error -> Wrong input parameters.";
}

const char* failureText(Operation operation, FailureKind kind) noexcept {
  const auto at = static_cast<std::size_t>(kind);
  return operation == Operation::Divide ? kDivideFailures[at] : kAssembleFailures[at];
}

}  // namespace piecefile
