// Writes the TypeScript declarations of the generated parser (suffix ".d.ts"):
// the parser class with its token codes, its methods and the module's exports.
#include <cstring>
#include <string>

#include "codegen/codegen.h"
#include "codegen/template.h"
#include "core/char_class.h"
#include "core/support.h"
#include "core/tables.h"
#include "core/text_out.h"
#include "lexer/lexer.h"

namespace vesk {

namespace {

// A declared type text read as a TypeScript type, in parentheses so that
// "| undefined" after it applies to the whole type; "unknown" without one.
std::string ts_type(const char* text) {
  if (!text) return "unknown";
  const char* b = text;
  while (*b && IsSpace(*b)) b++;
  const char* e = b + strlen(b);
  while (e > b && IsSpace(e[-1])) e--;
  if (b == e) return "unknown";
  return "(" + std::string(b, e) + ")";
}

// The symbol whose value parse(0) returns: the one %start_symbol names when
// it exists, else the left-hand side of the first rule.
const Symbol* start_symbol(const Grammar* g) {
  if (g->startSymbol) {
    if (const Symbol* sp = Symbol_find(g->startSymbol)) return sp;
  }
  return g->startRule ? g->startRule->lhs : nullptr;
}

// The error that the parser of a grammar without %syntax_error throws, as
// the type Name.SyntaxError: the namespace merges with the class, so both
// module kinds export it with the class.
void append_error_type(std::string* text, const char* name, const std::string& value, bool expected) {
  text->append("declare namespace ").append(name).append(" {\n");
  text->append("  /** Where a token is: offsets and columns in UTF-16 code units, from 0 and 1. */\n"
               "  interface Position { offset: number; line: number; column: number; }\n"
               "  /** The SyntaxError thrown at the first syntax error without %syntax_error. */\n"
               "  interface SyntaxError extends globalThis.SyntaxError {\n"
               "    /** The offending token's name ('$' at the end of the input). */\n"
               "    token: string;\n");
  text->append("    value: ").append(value).append(" | undefined;\n");
  if (expected) {
    text->append("    /** The names of the tokens that could have come instead. */\n"
                 "    expected: string[];\n");
  }
  text->append("    location: { start: Position; end: Position } | undefined;\n"
               "  }\n"
               "}\n");
}

// The text API of a parser with a %lexer block: its methods, the fields
// that action code reads, and the modes by name.
void append_text_api(std::string* text, const Grammar* g, const char* name, const std::string& result) {
  std::string modes;
  for (const std::string& m : g->lexer->modes) modes.append(modes.empty() ? "" : " | ").append("'" + m + "'");
  const std::string loc = std::string(name) + ".Location";
  const std::string tok = std::string(name) + ".Token";
  text->append("  /** Parses a whole text with the parser's own lexer. */\n"
               "  parseText(text: string, extra?: unknown): ").append(result).append(" | undefined;\n");
  text->append("  static parseText(text: string, extra?: unknown): ").append(result).append(" | undefined;\n");
  text->append("  /** Reads one more chunk of a text; the first starts it. */\n"
               "  write(chunk: string, extra?: unknown): void;\n"
               "  /** Ends the text: returns what parseText would. */\n"
               "  end(): ").append(result).append(" | undefined;\n");
  text->append("  /** From value code: read the next tokens in another mode. */\n"
               "  begin(mode: ").append(modes).append("): void;\n");
  text->append("  /** The tokens of a text, without parsing. */\n"
               "  tokenize(text: string, fn?: undefined, mode?: ").append(modes).append(", extra?: unknown): ").append(tok).append("[];\n");
  text->append("  tokenize(text: string, fn: (code: number, value: unknown, text: string, loc: ")
      .append(loc).append(") => void, mode?: ").append(modes).append(", extra?: unknown): void;\n");
  text->append("  static tokenize(text: string, fn?: undefined, mode?: ").append(modes).append(", extra?: unknown): ").append(tok).append("[];\n");
  text->append("  static tokenize(text: string, fn: (code: number, value: unknown, text: string, loc: ")
      .append(loc).append(") => void, mode?: ").append(modes).append(", extra?: unknown): void;\n");
  text->append("  /** The location and text of the token being parsed. */\n"
               "  readonly yylloc: ").append(loc).append(" | undefined;\n");
  text->append("  readonly yytext: string | undefined;\n"
               "  /** The code %syntax_error sees for text that no token matches. */\n"
               "  readonly lexError: number;\n"
               "  static readonly lexError: number;\n");
}

// The repair API: the members that close the class, then the type of an
// edit.
void append_repair_api(std::string* text, const char* name, const std::string& offending) {
  text->append("  /** Turns automatic repair of syntax errors on or off; onrepair is called\n"
               "   *  with each edit, steps bounds the search per error. */\n");
  text->append("  repair(on: boolean, options?: { onrepair?: (this: ").append(name)
      .append(", edit: ").append(name).append(".RepairRecord) => void; steps?: number }): this;\n");
  text->append("  /** The edits of the repairs of the current or last input, in order. */\n");
  text->append("  readonly repairs: ").append(name).append(".RepairRecord[];\n");
  text->append("  /** In %syntax_error: the edits of the repair of this error (empty when\n"
               "   *  none was found); null before any. */\n");
  text->append("  readonly lastRepair: ").append(name).append(".RepairRecord[] | null;\n");
  text->append("}\n");
  text->append("declare namespace ").append(name).append(" {\n");
  text->append("  /** One edit of an automatic repair: a token inserted before the token at\n"
               "   *  location, or that token deleted; expected lists what could come there. */\n");
  text->append("  interface RepairRecord {\n"
               "    kind: 'insert' | 'delete';\n"
               "    token: string;\n"
               "    code: number;\n");
  text->append("    value: ").append(offending).append(" | undefined;\n");
  text->append("    location: { start: Position; end: Position } | undefined;\n"
               "    expected: string[];\n"
               "  }\n"
               "}\n");
}

}  // namespace

// note [declarations]
// The class mirrors what the template builds: the token codes on the
// constructor and on every parser, with their numbers as literal types, and
// the public methods; parse takes only those codes and 0. The value types are the grammar's own texts: the token
// type for the values handed to parse, the start symbol's type (or the
// default type) for what parse returns at the end of the input. The methods
// of parts that the template leaves out (note [template facts]) are left
// out here too.
void ReportDeclarations(Grammar* g) {
  const std::vector<TemplateFact> facts = template_facts(g);
  const bool trace = template_fact(facts, "trace");
  const bool expected = template_fact(facts, "expected");
  const bool repair = template_fact(facts, "repair");
  const char* name = g->name ? g->name : "Parse";
  const char* prefix = g->tokenPrefix ? g->tokenPrefix : "";
  const Symbol* start = start_symbol(g);
  const std::string value = ts_type(g->tokenType);
  // The value of an offending or deleted token: with a %lexer block it may
  // be a character that no pattern matches, whose value is its text.
  const std::string offending = g->lexer ? value + " | string" : value;
  const std::string result =
      ts_type(start && start->type == NONTERMINAL && start->dataType ? start->dataType
                                                                      : g->defaultType);

  std::string text = "// TypeScript declarations of the parser that Vesk wrote beside this file.\n";
  text.append("declare class ").append(name).append(" {\n");
  text.append("  constructor();\n");
  for (int pass = 0; pass < 2; pass++) {
    for (int i = 1; i < g->nTerminal; i++) {
      text.append(pass == 0 ? "  static readonly " : "  readonly ");
      text.append(prefix).append(g->symbols[i]->name).append(": ");
      put_int(&text, i);
      text.append(";\n");
    }
  }
  text.append("  /** Feeds one token (code 0 ends the input); returns the start symbol's\n"
              "   *  value when the input ends and is accepted, else undefined. */\n");
  // The code is one of the token codes or 0, the end of the input.
  text.append("  parse(code: 0");
  for (int i = 1; i < g->nTerminal; i++) {
    text.append(" | ");
    put_int(&text, i);
  }
  text.append(", value?: ").append(value).append(", extra?: unknown");
  if (g->lexer) text.append(", location?: ").append(name).append(".Location");
  text.append("): ").append(result).append(" | undefined;\n");
  if (g->lexer) append_text_api(&text, g, name, result);
  text.append("  /** Drops a partial parse, running the destructors. */\n"
              "  reset(): void;\n");
  if (trace) {
    text.append("  /** Traces each step to fn, after the prefix; without fn, stops. */\n"
                "  trace(fn?: ((line: string) => void) | null, prefix?: string): void;\n");
  }
  text.append("  /** The name of a symbol code as the grammar writes it. */\n"
              "  tokenName(code: number): string;\n"
              "  static tokenName(code: number): string;\n");
  if (expected) {
    text.append("  /** The names of the tokens that may come next. */\n"
                "  expected(): string[];\n");
  }
  text.append("  /** The message of the state where the last syntax error was found. */\n"
              "  errorMessage(): string;\n");
  if (repair) append_repair_api(&text, name, offending);
  else text.append("}\n");
  append_error_type(&text, name, offending, expected);
  if (g->lexer) {
    text.append("declare namespace ").append(name).append(" {\n");
    text.append("  /** A token's or a symbol's span; end is the place just after it. */\n"
                "  interface Location { start: Position; end: Position; }\n"
                "  interface Token { token: string | null; code: number; value: unknown; text: string; loc: Location; }\n"
                "}\n");
  }
  if (g->opts.esmodule) {
    text.append("export default ").append(name).append(";\n");
    text.append("export { ").append(name).append(" };\n");
  } else {
    // The exports are the class, which holds itself under its name: a
    // namespace of the same name says so, which also lets
    // `import { Calc } from` type-check under every module setting.
    text.append("declare namespace ").append(name).append(" {\n");
    text.append("  export { ").append(name).append(" };\n");
    text.append("}\n");
    text.append("export = ").append(name).append(";\n");
  }

  FILE* fp = file_open(g, ".d.ts", "wb");
  if (!fp) return;
  fwrite(text.data(), 1, text.size(), fp);
  file_close(g, fp);
}

}  // namespace vesk
