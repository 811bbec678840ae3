// The grammar reader: loads the grammar file, drops %ifdef regions, cuts the
// text into tokens and builds symbols, rules and declaration values.
#pragma once

#include "core/model.h"

namespace vesk {

/// Reads g->filename into g: rules, symbols, declarations and errorCnt.
void Parse(Grammar* g);
/// Prints the symbol table and the rules without actions (option -g).
void Reprint(Grammar* g);

}  // namespace vesk
