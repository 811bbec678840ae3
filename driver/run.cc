// The run's recipe: options, reading, numbering, analysis, output files,
// statistics and the exit status, one step per line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/analysis.h"
#include "codegen/codegen.h"
#include "core/support.h"
#include "core/tables.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "explain/explain.h"
#include "reader/reader.h"

namespace vesk {

namespace {
Grammar grammar;

void stats_line(const char* label, int value) {
  static const char dots[] = "................................";
  int n = 35 - (int)strlen(label);
  if (n < 0) n = 0;
  printf("  %s%.*s %5d\n", label, n, dots, value);
}

// The operating system keeps only the low 8 bits of a status, so an error
// count that is a multiple of 256 would read as success: cap it.
[[noreturn]] void exit_with_count(int count) { exit(count > 255 ? 255 : count); }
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

void vesk_main(int argc, char** argv) {
  (void)argc;
  if (argv && argv[0]) OptInit(argv, options, stderr);
  if (version) {
    printf("Vesk version 1.0\n");
    exit(0);
  }
  if (OptNArgs() != 1) {
    fprintf(stderr, "Exactly one filename argument is required.\n");
    exit(1);
  }
  Grammar* g = &grammar;
  *g = Grammar();
  Strsafe_init();
  Symbol_init();
  State_init();
  g->argv0 = argv[0];
  int fileArg = argindex(0);
  g->filename = fileArg >= 0 ? argv[fileArg] : nullptr;
  g->basisFlag = basisflag;
  g->noLineNosFlag = nolinenosflag;
  g->esModule = esmodule;
  g->writeDeclarations = declarationsflag;
  g->writeSourceMap = sourcemapflag;
  Symbol_new("$");
  g->errSym = Symbol_new("error");
  g->errSym->useCnt = 0;

  Parse(g);                                          // read the grammar
  if (g->errorCnt > 0) exit_with_count(g->errorCnt);
  if (g->nRule == 0) {
    fprintf(stderr, "Empty grammar.\n");
    exit(1);
  }
  NumberSymbols(g);                                  // final symbol order
  NumberRules(g);                                    // rules with code first

  if (rpflag) {
    Reprint(g);                                      // -g: no analysis
  } else {
    SetSize(g->nTerminal + 1);
    FindRulePrecedences(g);
    FindFirstSets(g);
    g->nState = 0;
    FindStates(g);                                   // LR(0) states
    g->sorted = State_arrayof();
    FindLinks(g);
    FindFollowSets(g);                               // LALR(1) lookaheads
    FindActions(g, !compress);                       // actions and conflicts
    if (!compress) CompressTables(g);
    ResortStates(g, !noResort);
    if (explainflag) ExplainConflicts(g, showPrecedenceConflict, stderr);  // -e
    if (!quiet) ReportOutput(g);                     // gram.out
    ReleaseConfigurations(g);                        // read no more
    ReportTable(g);                                  // gram.js
    if (g->writeDeclarations) ReportDeclarations(g); // gram.d.ts
  }
  if (statistics) PrintStatistics(g);
  if (g->nConflict > 0) fprintf(stderr, "%d parsing conflicts.\n", g->nConflict);
  exit(g->errorCnt > 0 || g->nConflict > 0 ? 1 : 0);
}

}  // namespace vesk
