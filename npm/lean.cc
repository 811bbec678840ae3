// Linked into the npm package's lean WebAssembly module only (note [the lean
// build] in driver/run.cc): stand-ins for the parts of the libraries that
// only a grammar with a %lexer block reaches, which the lean module hands
// over before they could run. Defined here, they keep the linker from taking
// the real ones, and what those need, from the libraries.
#include "codegen/lexer_tables.h"
#include "core/check.h"

namespace vesk {

void write_lexer_tables(LineWriter*, Grammar*) { UNREACHABLE(); }

}  // namespace vesk
