// The run's recipe: options, reading, numbering, analysis, output files,
// statistics and the exit status, one step per line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/analysis.h"
#include "codegen/codegen.h"
#include "core/support.h"
#include "core/tables.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "explain/explain.h"
#include "lexer/lexer.h"
#include "messages/messages.h"
#include "reader/reader.h"

// note [the lean build]
// The npm package's default WebAssembly module is built with VESK_LEAN:
// without the conflict explanations (-e, --explain-all), the built-in lexer
// (%lexer), the error messages (%error_messages, --list-errors,
// --update-errors), the TypeScript declarations (-t), the source map (-M),
// the reprint (-g), the statistics (-s) and the help (--help), which
// together are over half of its code, and
// compiled for size, which
// makes its analysis about two times slower. A run that needs what it
// leaves out, or whose grammar has more than kLeanRules rules (where the
// full module, compiled for speed, gains more than handing over costs:
// about 2 ms to compile it), calls vesk_hand_over() (given by the package's
// JavaScript) before it has written anything and ends; the package then
// runs the full module afresh on the same arguments and files, so the
// outcome is the full program's. The native program is always the full one.
#ifdef VESK_LEAN
extern "C" void vesk_hand_over(void);
#endif

namespace vesk {

namespace {
void stats_line(const char* label, int value) {
  static const char dots[] = "................................";
  int n = 35 - (int)strlen(label);
  if (n < 0) n = 0;
  printf("  %s%.*s %5d\n", label, n, dots, value);
}

// The operating system keeps only the low 8 bits of a status, so an error
// count that is a multiple of 256 would read as success: cap it.
int status_of_count(int count) { return count > 255 ? 255 : count; }
}  // namespace

void PrintStatistics(Grammar* g) {
  printf("Parser statistics:\n");
  stats_line("terminal symbols", g->nTerminal);
  stats_line("non-terminal symbols", g->nSymbol - g->nTerminal);
  stats_line("total symbols", g->nSymbol);
  stats_line("rules", g->nRule);
  stats_line("states", g->nxState);
  stats_line("conflicts", g->nConflict);
  stats_line("action table entries", g->nActionTab);
  stats_line("total table size (bytes)", g->tableSize);
}

namespace {
#ifdef VESK_LEAN
constexpr int kLeanRules = 100;

int hand_over() {
  vesk_hand_over();
  return 1;
}
#else
void AppendLexerReport(Grammar* g) {
  if (FILE* fp = file_open(g, ".out", "ab")) {
    ReportLexer(g, fp);
    file_close(g, fp);
  }
}
#endif
}  // namespace

void PrepareGrammar(Grammar* g) {
  Tables_reset();
  Pools_reset();
  Arena_reset();
  Strsafe_init();
  Symbol_init();
  State_init();
#ifndef VESK_LEAN
  Lexer_reset();
#endif
  Symbol_new("$");
  g->errSym = Symbol_new("error");
  g->errSym->useCnt = 0;
}

namespace {
// The run's steps on the record `g`, from reading to the statistics; returns
// the exit status.
int run_steps(Grammar* g) {
  const Options& opts = g->opts;
  PrepareGrammar(g);                                 // fresh tables, "$", "error"
  Parse(g);                                          // read the grammar
#ifdef VESK_LEAN
  if (g->lexerText || g->messagesFile || g->nRule > kLeanRules) return hand_over();  // note [the lean build]
#else
  ReadLexer(g);                                      // %lexer: its rules and DFA
#endif
  if (g->errorCnt > 0) return status_of_count(g->errorCnt);
  if (g->nRule == 0) {
    Diag_message(g, "Empty grammar.\n");
    return 1;
  }
  NumberSymbols(g);                                  // final symbol order
  NumberRules(g);                                    // rules with code first

  if (opts.rpflag) {
#ifndef VESK_LEAN
    Reprint(g);                                      // -g: no analysis
    ReprintLexer(g);                                 // and the %lexer block
#endif
  } else if (opts.listErrors || opts.updateErrors) {
#ifndef VESK_LEAN
    RunAnalysis(g, {.compress = !opts.noCompress, .resort = !opts.noResort});
    // After an error (other than a conflict's) the tables are not the
    // grammar's: no listing, the messages file is left as it is, and the
    // search, which such tables can send to its budget, is spared.
    if (g->errorCnt == g->designErrorCnt) {
      ErrorStates found = FindErrorStates(g, LexerTokens(g));  // where the parser finds errors
      if (opts.listErrors) fputs(ListErrorStates(g, found).c_str(), stdout);  // --list-errors
      if (opts.updateErrors) UpdateMessagesFile(g, found);                     // --update-errors
    }
#endif
  } else {
#ifdef VESK_LEAN
    RunAnalysis(g, {.compress = !opts.noCompress, .resort = !opts.noResort});
#else
    RunAnalysis(g, {.compress = !opts.noCompress, .resort = !opts.noResort}, LexerRows(g));
    FindLexerContexts(g);                            // overlaps, contexts
    const bool explain = opts.explainflag || opts.explainAll;
    if (explain) ExplainConflicts(g, stderr);        // -e, --explain-all
    if (explain) ExplainOverlaps(g, stderr);         // -e, the lexer's overlaps
    CompiledMessages messages;                       // %error_messages, checked
    // After an error (other than a conflict's) no parser file is written:
    // the search for the error states, which a broken grammar can send to
    // its budget, is spared.
    if (g->messagesFile && g->errorCnt == g->designErrorCnt) {
      messages = CompileMessages(g, FindErrorStates(g, LexerTokens(g)));
      g->errorTexts = &messages.texts;               // compiled into gram.js
      g->errorTextOf = &messages.ofState;
    }
#endif
    if (!opts.quiet) ReportOutput(g);                // gram.out
#ifndef VESK_LEAN
    if (!opts.quiet && g->lexer) AppendLexerReport(g);  // its lexer section
#endif
    ReleaseConfigurations(g);                        // read no more
    check_js_declarations(g);                        // names the parser file takes
    ParserFiles files;
    if (OpenParserFiles(g, &files)) {                // the template and gram.js
      print_stack_union(g);                          // data-type numbers
      PackedTables tables = PackTables(g);           // the packed action table
      TranslateRuleCode(g);                          // the rules' code
      std::vector<int> origins;                      // each line's grammar line, for -M
      ReportTable(g, &files, &tables, &origins);     // gram.js written
#ifndef VESK_LEAN
      if (opts.sourcemapflag) WriteSourceMap(g, origins, g->outputs.parserName);  // gram.js.map
#endif
    }
#ifndef VESK_LEAN
    if (opts.declarationsflag) ReportDeclarations(g);  // gram.d.ts
#endif
    OutputFiles_finish(g, g->errorCnt == g->designErrorCnt);  // all the files, or none
  }
#ifndef VESK_LEAN
  if (opts.statistics) PrintStatistics(g);
#endif
  // "1 parsing conflicts." too: the text does not change with the count.
  if (g->nConflict > 0) {
    fprintf(stderr, "%d parsing conflicts.\n", g->nConflict);
    if (!opts.explainflag && !opts.explainAll)
      Diag_note(g, -1, "run vesk with -e to explain each conflict with an example input.");
  }
  return g->errorCnt > 0 || g->nConflict > 0 ? 1 : 0;
}
}  // namespace

int RunGrammar(const char* argv0, const char* filename, const Options& opts) {
  Grammar grammar;
  Grammar* g = &grammar;
  g->argv0 = argv0;
  g->filename = filename;
  g->opts = opts;
  g->outputs.parserName = opts.outputName;
  return run_steps(g);
}

int vesk_main(int argc, char** argv) {
  const char* usage = "Usage: vesk [options] grammar.y\n";
  Options opts;
  std::vector<Option> options = option_table(&opts);
  if (argv && argv[0] && OptInit(argv, options.data(), stderr) > 0) return 1;
#ifdef VESK_LEAN
  if (opts.explainflag || opts.explainAll || opts.listErrors || opts.updateErrors || opts.declarationsflag ||
      opts.sourcemapflag || opts.rpflag || opts.help || opts.statistics)
    return hand_over();  // note [the lean build]
#endif
#ifndef VESK_LEAN
  if (opts.help) {
    printf("%s", usage);
    printf("Writes the parser grammar.js and the report grammar.out. Options:\n");
    OptPrint(stdout);
    return 0;
  }
#endif
  if (opts.version) {
    printf("Vesk version 1.0\n");
    return 0;
  }
  if (argc <= 1) {
    fprintf(stderr, "%sRun \"vesk --help\" for the options.\n", usage);
    return 1;
  }
  if (OptNArgs() != 1) {
    fprintf(stderr, "Exactly one filename argument is required.\n");
    return 1;
  }
  int fileArg = argindex(0);
  return RunGrammar(argv[0], fileArg >= 0 ? argv[fileArg] : nullptr, opts);
}

}  // namespace vesk
