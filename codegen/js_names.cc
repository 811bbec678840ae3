// The names and numbers of declarations that land in the parser file's code.
#include "codegen/js_names.h"

#include <cstring>

#include "core/char_class.h"
#include "core/support.h"

namespace vesk {

namespace {
bool id_start(char c) {
  return IsAlpha(c) || c == '_' || c == '$';
}
bool id_part(char c) { return id_start(c) || IsDigit(c); }

// Words that cannot name a variable in strict-mode code.
const char* const kReserved[] = {
    "arguments", "await",      "break",     "case",     "catch",   "class",
    "const",     "continue",   "debugger",  "default",  "delete",  "do",
    "else",      "enum",       "eval",      "export",   "extends", "false",
    "finally",   "for",        "function",  "if",       "implements",
    "import",    "in",         "instanceof", "interface", "let",   "new",
    "null",      "package",    "private",   "protected", "public", "return",
    "static",    "super",      "switch",    "this",     "throw",   "true",
    "try",       "typeof",     "var",       "void",     "while",   "with",
    "yield"};

// Names the parser file itself uses at the top level or from inside the
// parser's own scope: a parser variable of that name would hide them. The
// file's own names all begin with "yy" or "YY".
const char* const kUsedByTheParserFile[] = {
    "Error", "Int32Array", "Math", "Number", "Object", "RangeError", "String",
    "Uint16Array", "Uint8Array", "assert", "console", "exports", "module",
    "undefined"};

bool is_js_name_prefix(const char* s) {
  if (!*s) return true;
  if (!id_start(*s)) return false;
  for (; *s; s++)
    if (!id_part(*s)) return false;
  return true;
}

// An optionally signed decimal or hexadecimal integer, blanks around it.
bool is_integer_text(const char* s) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') s++;
  if (*s == '-' || *s == '+') s++;
  int digits = 0;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    for (s += 2; IsXDigit(*s); s++)
      digits++;
  } else {
    for (; IsDigit(*s); s++) digits++;
  }
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') s++;
  return digits > 0 && *s == 0;
}
}  // namespace

bool is_js_variable_name(const char* s) {
  if (!*s || !is_js_name_prefix(s)) return false;
  for (const char* word : kReserved)
    if (strcmp(word, s) == 0) return false;
  return true;
}

bool is_free_parser_name(const char* s) {
  if (!is_js_variable_name(s)) return false;
  if (strncmp(s, "yy", 2) == 0 || strncmp(s, "YY", 2) == 0) return false;
  for (const char* word : kUsedByTheParserFile)
    if (strcmp(word, s) == 0) return false;
  return true;
}

int check_js_declarations(Grammar* g) {
  int errors = 0;
  if (g->name && !is_free_parser_name(g->name)) {
    ErrorMsg(g->filename, 0,
             "The %%name \"%s\" cannot name the parser: it is not a JavaScript variable "
             "name, or the parser file uses it itself.",
             g->name);
    errors++;
  }
  if (g->tokenPrefix && !is_js_name_prefix(g->tokenPrefix)) {
    ErrorMsg(g->filename, 0, "The %%token_prefix \"%s\" cannot begin a JavaScript name.",
             g->tokenPrefix);
    errors++;
  }
  if (g->stackSize && !is_integer_text(g->stackSize)) {
    ErrorMsg(g->filename, 0, "The %%stack_size \"%s\" is not an integer.", g->stackSize);
    errors++;
  }
  g->errorCnt += errors;
  return errors;
}

}  // namespace vesk
