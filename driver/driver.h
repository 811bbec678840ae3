// The run: the fixed pipeline from the command line to the exit status, and
// the numbering of symbols and rules that follows the reading.
#pragma once

#include "core/model.h"

namespace vesk {

/// The whole run; never returns (every path exits the process).
[[noreturn]] void vesk_main(int argc, char** argv);

/// Creates "{default}", sorts and numbers the symbols and counts terminals.
void NumberSymbols(Grammar* g);
/// Numbers the rules (rules with code first) and sorts the list by number.
void NumberRules(Grammar* g);
/// Prints the statistics of option -s.
void PrintStatistics(Grammar* g);

}  // namespace vesk
