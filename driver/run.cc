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
#include "reader/reader.h"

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
[[noreturn]] void exit_with_count(int count) { end_run(count > 255 ? 255 : count); }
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

void PrepareGrammar(Grammar* g) {
  Tables_reset();
  Pools_reset();
  Strsafe_init();
  Symbol_init();
  State_init();
  Symbol_new("$");
  g->errSym = Symbol_new("error");
  g->errSym->useCnt = 0;
}

void vesk_main(int argc, char** argv) {
  (void)argc;
  RunOptions opts;
  std::vector<Option> options = option_table(&opts);
  if (argv && argv[0]) OptInit(argv, options.data(), stderr);
  if (opts.version) {
    printf("Vesk version 1.0\n");
    end_run(0);
  }
  if (OptNArgs() != 1) {
    fatal_error("Exactly one filename argument is required.\n");
  }
  Grammar grammar;
  Grammar* g = &grammar;
  g->argv0 = argv[0];
  int fileArg = argindex(0);
  g->filename = fileArg >= 0 ? argv[fileArg] : nullptr;
  g->basisFlag = opts.basisflag;
  g->noLineNosFlag = opts.nolinenosflag;
  g->showPrecedenceConflict = opts.showPrecedenceConflict;
  g->templateName = opts.user_templatename;
  PrepareGrammar(g);                                 // fresh tables, "$", "error"

  Parse(g);                                          // read the grammar
  if (g->errorCnt > 0) exit_with_count(g->errorCnt);
  if (g->nRule == 0) {
    fatal_error("Empty grammar.\n");
  }
  NumberSymbols(g);                                  // final symbol order
  NumberRules(g);                                    // rules with code first

  if (opts.rpflag) {
    Reprint(g);                                      // -g: no analysis
  } else {
    RunAnalysis(g, {.compress = !opts.noCompress, .resort = !opts.noResort});
    if (!opts.quiet) ReportOutput(g);                     // gram.out
    ReleaseConfigurations(g);                        // read no more
    ParserFiles files;
    if (OpenParserFiles(g, &files)) {                // the template and gram.js
      print_stack_union(g);                          // data-type numbers
      PackedTables tables = PackTables(g);           // the packed action table
      TranslateRuleCode(g);                          // the rules' code
      ReportTable(g, &files, &tables);               // gram.js written
    }
  }
  if (opts.statistics) PrintStatistics(g);
  if (g->nConflict > 0) fprintf(stderr, "%d parsing conflicts.\n", g->nConflict);
  end_run(g->errorCnt > 0 || g->nConflict > 0 ? 1 : 0);
}

}  // namespace vesk
