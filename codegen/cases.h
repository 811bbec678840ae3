// The parts of the parser file that carry user code: the data-type numbers,
// the destructor cases and the reduce cases with the rules' code.
#pragma once

#include "codegen/line_writer.h"
#include "core/model.h"

namespace vesk {

/// Gives every symbol its data-type number (dtNum): equal value types share
/// one number, "error" gets 2*nSymbol+1, token values 0. Writes nothing.
void print_stack_union(LineWriter* out, Grammar* g);

/// Writes the destructor block of `sp`: its own destructor, or the token or
/// default destructor that applies to it, with "$$" standing for the value.
void emit_destructor_code(LineWriter* out, Symbol* sp, Grammar* g);

/// Writes the reduce block of `rp`: prefix, code and suffix.
void emit_code(LineWriter* out, Rule* rp, Grammar* g);

/// Writes the cases of the destructor switch.
void emit_destructor_cases(LineWriter* out, Grammar* g);

/// Translates every rule's code and writes the cases of the reduce switch;
/// uses rp->doesReduce, which the table pass sets.
void emit_reduce_cases(LineWriter* out, Grammar* g);

}  // namespace vesk
