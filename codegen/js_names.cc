// The names and numbers of declarations that land in the parser file's code.
#include "codegen/js_names.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "codegen/codegen.h"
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

// Text that holds something other than white space: the parser file copies
// the %stack_size text into an assignment, where any expression may stand.
bool is_blank(const char* s) {
  while (IsSpace(*s)) s++;
  return *s == 0;
}

// note [parser members]
// Every token code is stored on the parser's prototype and on its
// constructor under the token's prefixed name, so a token named like
// anything the parser reads from itself would replace it: the fields set by
// the constructor, the methods of the prototype (the template's own and the
// ones inherited from Object), the constructor's own members and the name
// under which the module exports the constructor. All that the parser file
// defines is listed here; a Node test checks the list against a built
// parser in both directions (tests/node/names.test.js reads these lists).
const char* const kParserOwnMembers[] = {
    // fields of every parser
    "yystack", "yystates", "yyidx", "yyerrcnt", "yyextra", "yytracer", "yytraceprefix",
    "yyguard", "yyheldmajor", "yyheldminor", "yylloc", "yytext", "yylhsloc", "yylexer",
    // methods of the prototype
    "parse", "reset", "trace", "tokenName", "expected", "yyerrok", "yytestcase",
    "yy_destructor", "yyChainEnd", "yyPush", "yyGrow", "yyGrowForEmpty", "yyReduceChain",
    "yyReduceRules",
    "yySyntaxErrorAt", "yyPop", "yyPopAll", "yyAcceptInput", "yyFail", "yyOverflow",
    "yyDiscardFailed", "yyTrace", "yyTraceShift", "yyTraceReduce", "yyStackOverflow",
    "yyRuleAction", "yyParseFailed", "yySyntaxError", "yyAccept",
    // automatic repair
    "repair", "repairs", "lastRepair", "yyrepairOn", "yyrepairSteps", "yyrepairFn",
    "yyheld", "yyqueue", "yyqueueAt", "yyrepairReport",
    // syntax errors
    "errorMessage", "yySyntaxErrorObject", "yyerrstate", "yyerrmajor", "yythrown", "yyerrreport",
    "yyerrmessage",
    // the text methods (of the prototype and the constructor)
    "parseText", "write", "end", "begin", "tokenize", "lexError"};

// The members of the constructor: its own (a function's and the template's
// static tokenName) and those it inherits from Function.prototype and
// Object.prototype. The CommonJS exports are the constructor, which holds
// itself under the parser's name as well, so a %name among these would
// replace the member (or, for the read-only ones, leave the name holding
// the member instead of the parser).
const char* const kConstructorMembers[] = {
    // the constructor's own
    "length", "name", "prototype", "tokenName", "parseText", "tokenize", "lexError",
    // inherited from Function.prototype
    "apply", "bind", "call", "arguments", "caller",
    // inherited from Object.prototype (the parsers inherit them too)
    "constructor", "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
    "toLocaleString", "toString", "valueOf", "__proto__", "__defineGetter__",
    "__defineSetter__", "__lookupGetter__", "__lookupSetter__"};

// The names of TypeScript's own types: the declarations (-t) declare a
// class of the parser's name, and a class cannot take one of these.
const char* const kTypeScriptTypes[] = {"any",    "bigint", "boolean", "never", "number",
                                        "object", "string", "symbol",  "unknown"};

// Globals of a browser window that a script's top-level `var` cannot
// replace: read-only ones, the ones that turn what they are given into a
// string, and the ones whose assignment navigates. Loaded as a plain
// script, the parser file declares its parser as such a global, and the
// global would not be the parser.
const char* const kBrowserGlobals[] = {
    "Infinity",     "NaN",          "caches",         "closed",
    "crossOriginIsolated", "crypto", "customElements", "document",
    "frameElement", "history",      "indexedDB",      "isSecureContext",
    "localStorage", "location",     "navigator",      "sessionStorage",
    "status",       "top",          "visualViewport", "window"};

template <size_t N>
bool listed(const char* const (&words)[N], const char* name) {
  for (const char* word : words)
    if (strcmp(word, name) == 0) return true;
  return false;
}

// True when `name` is a member of the parser or of its constructor.
bool is_parser_member(const char* name, const char* parserName) {
  return strcmp(name, parserName) == 0 || listed(kParserOwnMembers, name) ||
         listed(kConstructorMembers, name);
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
  return !listed(kUsedByTheParserFile, s);
}

const char* parser_name_fault(const char* s) {
  if (!is_free_parser_name(s))
    return "it is not a JavaScript variable name, or the parser file uses it itself";
  if (listed(kConstructorMembers, s))
    return "the exports hold the parser under its name, and the constructor has a member "
           "of that name already";
  if (listed(kTypeScriptTypes, s))
    return "it is a TypeScript type, so the declarations (-t) could not declare it";
  if (listed(kBrowserGlobals, s))
    return "a browser keeps a global of that name that a script cannot replace, so the "
           "parser file loaded as a script would not define it";
  return nullptr;
}

int check_js_declarations(Grammar* g) {
  const int before = g->errorCnt;
  if (const char* fault = g->name ? parser_name_fault(g->name) : nullptr) {
    Diag_error(g, DeclLine(g, &g->name), "The %%name \"%s\" cannot name the parser: %s.", g->name, fault);
  }
  if (g->tokenPrefix && !is_js_name_prefix(g->tokenPrefix)) {
    Diag_error(g, DeclLine(g, &g->tokenPrefix),
               "The %%token_prefix \"%s\" cannot begin a JavaScript name.", g->tokenPrefix);
  }
  if (g->stackSize && is_blank(g->stackSize)) {
    Diag_error(g, DeclLine(g, &g->stackSize),
               "The %%stack_size \"%s\" is empty: it must give the stack limit.", g->stackSize);
  }
  const char* prefix = g->tokenPrefix ? g->tokenPrefix : "";
  const char* parserName = g->name ? g->name : "Parse";
  std::string full;
  for (int i = 1; i < g->nTerminal && g->symbols; i++) {
    full.assign(prefix).append(g->symbols[i]->name);
    if (!is_parser_member(full.c_str(), parserName)) continue;
    Diag_error(g, g->symbols[i]->line,
               "The token \"%s\" cannot be used: its code would be stored as \"%s\", a "
               "member that the parser uses itself.",
               g->symbols[i]->name, full.c_str());
  }
  return g->errorCnt - before;
}

}  // namespace vesk
