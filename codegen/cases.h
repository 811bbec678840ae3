// The parts of the parser file that carry user code: the data-type numbers,
// the destructor cases and the reduce cases with the rules' code.
#pragma once

#include "codegen/line_writer.h"
#include "core/model.h"

namespace vesk {

/// Writes the destructor block of `sp`: its own destructor, or the token or
/// default destructor that applies to it, with "$$" standing for the value.
void emit_destructor_code(LineWriter* out, Symbol* sp, Grammar* g);

/// Writes the reduce block of `rp`: prefix, code and suffix.
void emit_code(LineWriter* out, Rule* rp, Grammar* g);

/// Writes the cases of the destructor switch.
void emit_destructor_cases(LineWriter* out, Grammar* g);

/// Writes the cases of the reduce switch from the translated code; uses
/// rp->doesReduce, which PackTables sets.
void emit_reduce_cases(LineWriter* out, Grammar* g);

}  // namespace vesk
