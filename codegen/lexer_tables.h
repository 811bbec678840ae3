// The built-in lexer's part of the parser file: its DFA, its rules' tokens
// and value code, the parse states' contexts.
#pragma once

#include <vector>

#include "codegen/line_writer.h"
#include "core/model.h"

namespace vesk {

/// Writes "this.<name> = [", the values ten to a line, and "];".
size_t write_array(LineWriter* out, const char* name, const std::vector<int>& values);

/// Writes the lexer's tables into the table section (note [lexer tables]).
void write_lexer_tables(LineWriter* out, Grammar* g);

}  // namespace vesk
