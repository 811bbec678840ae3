// The run: the fixed pipeline from the command line to the exit status, and
// the numbering of symbols and rules that follows the reading.
#pragma once

#include "core/model.h"
#include "driver/options.h"

namespace vesk {

/// The whole program: options, then one run; returns the exit status. Only
/// exhausted memory ends the process from inside.
int vesk_main(int argc, char** argv);

/// One run on the grammar file `filename` (as named on the command line)
/// with the options `opts`, from reading the file to the statistics; returns
/// the exit status. It starts from a clean state, so runs in one process give
/// the outputs of runs in fresh processes. Only exhausted memory ends the
/// process from inside.
int RunGrammar(const char* argv0, const char* filename, const Options& opts);

/// Starts the run's model afresh: empty tables, pools and arena (whatever
/// an earlier run in the process left goes), then the symbols "$" and "error".
void PrepareGrammar(Grammar* g);
/// Creates "{default}", sorts and numbers the symbols and counts terminals.
void NumberSymbols(Grammar* g);
/// Numbers the rules (rules with code first) and sorts the list by number.
void NumberRules(Grammar* g);
/// Prints the statistics of option -s.
void PrintStatistics(Grammar* g);

}  // namespace vesk
