// Checks that the declaration texts the parser file uses as JavaScript names
// and expressions (%name, %token_prefix, %stack_size) and the token names
// that become members of the parser can stand there.
#pragma once

#include <string>

#include "core/model.h"

namespace vesk {

/// True when `s` is a JavaScript identifier that may name a variable.
bool is_js_variable_name(const char* s);
/// True when `s` may name the parser: a variable name that the parser file
/// does not use for anything else.
bool is_free_parser_name(const char* s);
/// Why `s` cannot name the parser (a phrase for the message), or null when
/// it can: beyond a free name, it must be no member of the constructor (the
/// exports hold the parser under its name), no TypeScript type (the
/// declarations) and no global that a browser script cannot replace.
const char* parser_name_fault(const char* s);
/// Why the %stack_size `text` cannot stand in the parser file as the
/// expression of the stack limit (a phrase for the message), or "" when it
/// can; `include` is the %include code, which may define the names it uses
/// (note [stack size text] in js_names.cc).
std::string stack_size_fault(const char* text, const char* include);
// check_js_declarations, a step of the run, is declared in codegen/codegen.h.

}  // namespace vesk
