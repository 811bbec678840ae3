// The run: the fixed pipeline from the command line to the exit status, and
// the numbering of symbols and rules that follows the reading.
#pragma once

#include "core/model.h"

namespace vesk {

/// The whole run; never returns (every path exits the process).
[[noreturn]] void vesk_main(int argc, char** argv);

/// Starts the run's model afresh: empty tables and pools (whatever an
/// earlier run in the process left), then the symbols "$" and "error".
void PrepareGrammar(Grammar* g);
/// Creates "{default}", sorts and numbers the symbols and counts terminals.
void NumberSymbols(Grammar* g);
/// Numbers the rules (rules with code first) and sorts the list by number.
void NumberRules(Grammar* g);
/// Prints the statistics of option -s.
void PrintStatistics(Grammar* g);

}  // namespace vesk
