#pragma once
// The one door out of an export: whatever a call's body comes to becomes its result
// text. The library is built without exceptions (and the link is checked for any code
// that could raise one), so no failure of any kind can leave an export another way, on
// whatever stack and with however little memory the host calls it.
#include "base/failure.h"
#include "boundary/result_text.h"

namespace piecefile {

template <typename Body>
const char* guarded(Operation operation, Body&& body) noexcept {
  const Status outcome = body();
  return outcome ? successText() : failureText(operation, outcome.failure());
}

}  // namespace piecefile
