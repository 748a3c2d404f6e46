#pragma once
// Every text a call can return. Each is a string literal: always readable, the same for
// every thread, never overwritten and never freed.
#include "base/failure.h"

namespace piecefile {

enum class Operation { Divide, Assemble };

const char* successText() noexcept;
const char* wrongParametersText(Operation operation) noexcept;
const char* failureText(Operation operation, FailureKind kind) noexcept;

}  // namespace piecefile
