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

// note [stack size text]
// The %stack_size text is copied into the parser file as the expression of
// an assignment that runs when the file loads, in strict mode. The check
// reads it as JavaScript tokens and refuses what would keep the file from
// loading, or give no number: a number that strict mode cannot read ("00",
// "08", "1k"); two operands side by side ("100 200"); a name that is
// neither a global of JavaScript that gives or makes numbers nor a word of
// the %include code, which runs before the assignment and may define it;
// a text that is one string whose Number() is NaN (the limit would be
// none). Other strings and template literals are skipped whole, and a
// name after a "." is a property; anything else (operators, calls,
// conditionals) is left to JavaScript.
const char* const kNumberGlobals[] = {"Infinity", "Math", "Number", "globalThis", "parseFloat",
                                      "parseInt", "process"};

// note [number forms]
// The two forms below are read by hand rather than by std::regex: the
// regular-expression library is over a hundred kilobytes of the npm
// package's WebAssembly module. Each reads its form from the left, taking
// every digit it can, which is the only reading that can reach the end.

// The end of d(_?d)* at p, for the digits d of `digit`, or null when no
// digit is at p.
const char* digit_run(const char* p, bool (*digit)(char)) {
  if (!digit(*p)) return nullptr;
  for (p++; digit(*p) || (*p == '_' && digit(p[1])); p++) {
  }
  return p;
}
bool decimal_digit(char c) { return IsDigit(c); }
bool hex_digit(char c) { return IsXDigit(c); }
bool octal_digit(char c) { return c >= '0' && c <= '7'; }
bool binary_digit(char c) { return c == '0' || c == '1'; }

// The end of a decimal integer without leading zeros (0 | [1-9](_?[0-9])*)
// at p, or null.
const char* decimal_integer(const char* p) {
  if (*p == '0') return p + 1;
  return *p >= '1' && *p <= '9' ? digit_run(p, decimal_digit) : nullptr;
}

// The digits function of a 0x, 0o or 0b prefix's letter, or null.
bool (*radix_digits(char c))(char) {
  if (c == 'x' || c == 'X') return hex_digit;
  if (c == 'o' || c == 'O') return octal_digit;
  if (c == 'b' || c == 'B') return binary_digit;
  return nullptr;
}
}  // namespace

bool is_js_number(const std::string& t) {
  const char* p = t.c_str();
  const char* end = p + t.size();
  if (p[0] == '0' && radix_digits(p[1])) {  // 0x1F, 0o17, 0b11, each also with n
    const char* q = digit_run(p + 2, radix_digits(p[1]));
    if (q && *q == 'n') q++;
    return q == end;
  }
  const char* q;
  if (*p == '.') {
    q = digit_run(p + 1, decimal_digit);
  } else {
    q = decimal_integer(p);
    if (q && *q == 'n') return q + 1 == end;  // a BigInt
    if (q && *q == '.') {
      q++;
      if (const char* f = digit_run(q, decimal_digit)) q = f;
    }
  }
  if (!q) return false;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') e++;
    q = digit_run(e, decimal_digit);
  }
  return q == end;
}

bool is_number_string(const std::string& t) {
  const char* p = t.c_str();
  const char* end = p + t.size();
  auto spaces_to_end = [end](const char* q) {
    while (q < end && IsSpace(*q)) q++;
    return q == end;
  };
  auto plain_digits = [](const char* q) {
    while (IsDigit(*q)) q++;
    return q;
  };
  while (p < end && IsSpace(*p)) p++;
  if (spaces_to_end(p)) return true;  // nothing, or white space only
  if (p[0] == '0' && radix_digits(p[1])) {
    bool (*digit)(char) = radix_digits(p[1]);
    const char* q = p + 2;
    while (digit(*q)) q++;
    if (q > p + 2 && spaces_to_end(q)) return true;
  }
  if (*p == '+' || *p == '-') p++;
  if (strncmp(p, "Infinity", 8) == 0) return spaces_to_end(p + 8);
  const char* q = plain_digits(p);
  if (q > p) {
    if (*q == '.') q = plain_digits(q + 1);
  } else if (*p == '.' && IsDigit(p[1])) {
    q = plain_digits(p + 1);
  } else {
    return false;
  }
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') e++;
    if (IsDigit(*e)) q = plain_digits(e);
  }
  return spaces_to_end(q);
}

namespace {
const char* skip_space(const char* p) {
  while (IsSpace(*p)) p++;
  return p;
}

// True when `word` is a whole identifier of `code`.
bool has_word(const char* code, const std::string& word) {
  if (!code) return false;
  for (const char* p = strstr(code, word.c_str()); p; p = strstr(p + 1, word.c_str())) {
    const bool before = p > code && id_part(p[-1]);
    if (!before && !id_part(p[word.size()])) return true;
  }
  return false;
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

std::string stack_size_fault(const char* text, const char* include) {
  enum { OTHER, OPERAND, DOT } prev = OTHER;  // what the last token was
  std::string prevText;
  std::string open;  // the brackets not yet closed, innermost last
  for (const char* p = text; *p;) {
    const char c = *p;
    if (IsSpace(c)) {
      p++;
      continue;
    }
    const char* start = p;
    if (c == '/' && (p[1] == '*' || p[1] == '/')) {  // a comment is white space
      const bool block = p[1] == '*';
      const char* end = block ? strstr(p + 2, "*/") : strchr(p, '\n');
      if (!end && block) return "the comment \"/*\" is not closed";
      p = end ? end + (block ? 2 : 1) : p + strlen(p);
      continue;
    }
    if (c == '"' || c == '\'' || c == '`') {
      bool escaped = false;
      for (p++; *p && *p != c; p++)
        if (*p == '\\' && p[1]) p++, escaped = true;
      const std::string inside(start + 1, p);
      if (*p) p++;
      // The whole text one string: the stack limit is its Number().
      if (start == skip_space(text) && !*skip_space(p) && !escaped && c != '`' && !is_number_string(inside))
        return "the string " + std::string(start, p) + " is no number";
    } else if (IsDigit(c) || (c == '.' && IsDigit(p[1]))) {
      const bool radix = c == '0' && strchr("xXoObB", p[1]) && p[1];
      for (p++; *p; p++) {
        if (id_part(*p) || *p == '.') continue;
        if ((*p == '+' || *p == '-') && !radix && (p[-1] == 'e' || p[-1] == 'E')) continue;
        break;
      }
      const std::string number(start, p);
      if (prev == DOT) return "\"." + number + "\" is no property name";
      if (!is_js_number(number)) return "\"" + number + "\" is not a number that strict JavaScript can read";
    } else if (id_start(c)) {
      while (id_part(*p)) p++;
      const std::string word(start, p);
      // Keywords that are values themselves, as "null" is.
      static const char* const kValueWords[] = {"true", "false", "null", "this"};
      const bool literal = listed(kValueWords, word.c_str());
      if (prev != DOT && !literal && !is_js_variable_name(word.c_str())) {
        prev = OTHER;  // a keyword: typeof, void, new ... take an operand
        prevText = word;
        continue;
      }
      if (prev != DOT && !literal && !listed(kNumberGlobals, word.c_str()) && !has_word(include, word))
        return "\"" + word + "\" is neither a number nor a name that JavaScript or the %include code defines";
    } else {
      p++;
      if (strchr("([{", c)) open += c;
      if (const char* closer = strchr(")]}", c)) {
        const char opener = "([{"[closer - ")]}"];
        if (open.empty()) return "\"" + std::string(1, c) + "\" closes no bracket";
        if (open.back() != opener) return "\"" + std::string(1, c) + "\" cannot close \"" + open.back() + "\"";
        open.pop_back();
      }
      // A closing bracket ends an operand, as "(1)" or "a[0]" does.
      prev = c == '.' ? DOT : (c == ')' || c == ']') ? OPERAND : OTHER;
      prevText.assign(1, c);
      continue;
    }
    const std::string token(start, p);
    if (prev == OPERAND)
      return "\"" + prevText + "\" and \"" + token + "\" stand side by side with no operator between them";
    // A property or a call goes on from its name: "Math.max(...)".
    prev = OPERAND;
    prevText = token;
  }
  // The text ends inside brackets, or with an operator, a dot or a keyword
  // that waits for an operand: the parser file would not load.
  if (!open.empty()) return "the \"" + std::string(1, open.back()) + "\" is not closed";
  if (prev != OPERAND && !prevText.empty()) return "\"" + prevText + "\" at its end has no operand after it";
  return "";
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
  if (g->stackSize) {
    const int line = DeclLine(g, &g->stackSize);
    const bool blank = is_blank(g->stackSize);
    const std::string fault = blank ? "" : stack_size_fault(g->stackSize, g->include);
    if (blank)
      Diag_error(g, line, "The %%stack_size \"%s\" is empty: it must give the stack limit.", g->stackSize);
    else if (!fault.empty())
      Diag_error(g, line, "The %%stack_size \"%s\" cannot give the stack limit: %s.", g->stackSize, fault.c_str());
    if (blank || !fault.empty())
      Diag_note(g, line,
                "the text is the JavaScript expression of the limit, as in %%stack_size 500 or "
                "%%stack_size {50*2}; 0 lets the stack grow as needed.");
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
