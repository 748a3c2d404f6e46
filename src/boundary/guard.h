#pragma once
// The only place failures are caught: whatever a call raises becomes its result text,
// and nothing leaves an export. By the time a handler runs, unwinding has closed every
// handle and search and freed every buffer of the call.
#include <new>

#include "boundary/result_text.h"
#include "fs/failures.h"

namespace piecefile {

template <typename Call>
const char* guarded(Operation operation, Call&& call) noexcept {
  try {
    return call();
  } catch (const FileFailure& failure) {
    return failureText(operation, failure.kind());
  } catch (const std::bad_alloc&) {
    return failureText(operation, FailureKind::OutOfMemory);
  } catch (...) {
    return failureText(operation, FailureKind::Unknown);
  }
}

}  // namespace piecefile
