// Checks that the declaration texts the parser file uses as JavaScript names
// and expressions (%name, %token_prefix, %stack_size) and the token names
// that become members of the parser can stand there.
#pragma once

#include "core/model.h"

namespace vesk {

/// True when `s` is a JavaScript identifier that may name a variable.
bool is_js_variable_name(const char* s);
/// True when `s` may name the parser: a variable name that the parser file
/// does not use for anything else.
bool is_free_parser_name(const char* s);
/// Reports, as errors of the grammar file, each such text that would make
/// the parser file invalid JavaScript; returns the number reported.
int check_js_declarations(Grammar* g);

}  // namespace vesk
