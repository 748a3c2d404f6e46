#pragma once
// Every text a call can return. Each is a string literal: always readable, the same for
// every thread, never overwritten and never freed.
#include "fs/failures.h"

namespace piecefile {

enum class Operation { Divide, Assemble };

const char* successText();
const char* wrongParametersText(Operation operation);
const char* failureText(Operation operation, FailureKind kind);

}  // namespace piecefile
