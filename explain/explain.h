// Conflicts explained: for each conflict an example input with its readings,
// classified with proof, and what the generated parser does about it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/model.h"
#include "explain/search.h"
#include "explain/tree.h"

namespace vesk {

enum ConflictClass {
  AMBIGUOUS,      // one input, two trees
  LOOKAHEAD,      // two readings over one prefix, and the whole search found no input with two trees
  LALR_MERGE,     // no one prefix holds both items: merged LR(1) states
  TOKEN_OVERLAP,  // two shifts: a token class holding the token
  UNEXPLORED,     // the context search ran out of steps
  UNDECIDED,      // one prefix, no input with two trees found within the search's bounds
};

/// One reading of an input: its whole tree from the start symbol, the
/// prefix that reaches the conflict state, and its tokens.
struct ExampleReading {
  std::vector<int> prefix;  // symbols from state 0 to the conflict state
  DerivationTree tree;                // from the start symbol, the dot at the conflict point
  std::vector<int> tokens;  // a sentence of the tree (the dot before tokens[dotAt])
  int dotAt = 0;
  std::vector<int> reductions;  // the tree's rules, in the order an LR parser reduces them
  bool cut = false;             // the sentence is past its bound (note [sentences have a bound]):
                                // tokens and reductions are cut off, shown and run by nothing
};

struct Explanation {
  int state = 0;
  int token = 0;
  bool shiftReduce = false, shiftShift = false;  // else reduce/reduce
  bool resolved = false;         // settled by precedence (shown with -p)
  bool asError = false;          // settled by %nonassoc into a syntax error: neither action is kept
  int rule1 = 0, dot1 = 0;       // the item of the action the parser keeps
  int rule2 = 0, dot2 = 0;       // the item of the action it drops
  ConflictClass cls = UNEXPLORED;
  int steps = 0;                 // search steps spent
  long work = 0;                 // steps and items climbed through: what the run's budget counts
  bool contextOnly = false;      // the run's budget was spent: no unifying search
  bool unsearched = false;       // spent twice over: no search at all
  bool listedOnly = false;       // past ExplainOptions.fullLimit: one line (text), no search
  bool countedOnly = false;      // past ExplainOptions.listLimit: no text, only counted
  bool budgetHit = false;        // the unifying search stopped at its budget
  bool pruned = false;           // a bound of the unifying search (steps or sizes) left something out
  // AMBIGUOUS: the two trees where they part (kept one first), and the whole
  // sentence: readings[0] and readings[1] share prefix and tokens.
  DerivationTree part1, part2;
  // Each other class: one reading per item (kept one first).
  ExampleReading readings[2];
  bool parserFollows = false;    // AMBIGUOUS: the parser builds the kept tree
  bool parserAccepts = false;    // AMBIGUOUS: the parser accepts the tokens (by the kept tree or another)
  bool fromParser = false;       // AMBIGUOUS: the trees are the parser's and the dropped reading's, down
                                 // to the tokens (note [the parser's witness])
  bool lostRejected = false;     // else: the parser rejects readings[1]'s tokens
  std::string text;              // the block as printed
};

struct ExplainOptions {
  bool withResolved = false;  // also conflicts settled by precedence
  int contextBudget = 2000000;  // per context search (phase A), in steps and items climbed through;
                                // a conflict's joint searches share twice this
  UnifyBudget unify;          // per conflict
  bool ascii = false;         // "*" for the dot and ".." for "~" (Explain_wantsAscii)
  long runBudget = 120000000;   // work for the whole run (notes [explaining in a stream], [what a step costs])
  int lateContextBudget = 2000;  // per context search once runBudget is spent
  // note [how many are explained]: the first fullLimit conflicts in full,
  // one line each up to the listLimit-th, the rest counted; 0: no limit.
  long fullLimit = 100;
  long listLimit = 1000;
};

/// Explains every conflict of the analysed grammar `g` (after the final
/// state order, while the states still hold their configurations).
std::vector<Explanation> ExplainAll(Grammar* g, const ExplainOptions& opt);
/// Hands each block to `write` as soon as it is made, then the summary line
/// and, when conflicts were left unexplained, a note saying so.
void ExplainTo(Grammar* g, const ExplainOptions& opt, const std::function<void(const std::string&)>& write);
/// The blocks of every explanation and the summary line, as printed.
std::string ExplainText(Grammar* g, const ExplainOptions& opt);
/// Whether the text should be plain ASCII: VESK_ASCII set (and not "0"),
/// or the locale (LC_ALL, else LC_CTYPE, else LANG) names a character set
/// other than UTF-8. A locale without one (C, POSIX, unset) keeps UTF-8.
bool Explain_wantsAscii(const char* asciiVar, const char* lcAll, const char* lcCtype, const char* lang);
/// Writes ExplainTo's blocks to `out`, each as soon as it is made, ASCII
/// where Explain_wantsAscii says so; with -p (g->opts.showPrecedenceConflict)
/// the conflicts that precedence resolved are explained too, and with
/// --explain-all (g->opts.explainAll) every conflict in full.
void ExplainConflicts(Grammar* g, FILE* out);

/// The final action that the generated parser takes in state `stp` on the
/// symbol `sym` (for a terminal: its own entry, then its fallbacks, the
/// wildcard and the default reduce; for a nonterminal: the goto), or null
/// where it finds a syntax error. The same lookup checks the parser's
/// verdict on an explanation's input.
const Action* FinalAction(const Grammar* g, const State* stp, int sym);

}  // namespace vesk
