// Linked into the npm package's lean WebAssembly module only (note [the lean
// build] in driver/run.cc): stand-ins for the parts of the libraries that
// the lean module never runs: what only a grammar with a %lexer block
// reaches, which it hands over first, and what no option of the program
// reaches. Defined here, they keep the linker from taking
// the real ones, and what those need, from the libraries.
#include "codegen/lexer_tables.h"
#include "core/check.h"
#include "driver/decimal.h"

namespace vesk {

void write_lexer_tables(LineWriter*, Grammar*) { UNREACHABLE(); }

// Only a real-valued option reads a decimal, and the program's option table
// (driver/options.cc) has none.
double ParseDecimal(const char*) { UNREACHABLE(); }

}  // namespace vesk
