// Invariant checks: an assumption of the code that, when false, is a fault of
// the program and never of the grammar; the process ends with a report.
#pragma once

namespace vesk {

/// Reports "vesk: internal error: file:line: what" on standard error and
/// aborts.
[[noreturn]] void check_failed(const char* file, int line, const char* what);

}  // namespace vesk

/// Ends the process with an internal-error report when `cond` is false.
#define CHECK(cond) ((cond) ? static_cast<void>(0) : ::vesk::check_failed(__FILE__, __LINE__, #cond))
/// Marks a place the program never reaches.
#define UNREACHABLE() ::vesk::check_failed(__FILE__, __LINE__, "a place never reached was reached")
