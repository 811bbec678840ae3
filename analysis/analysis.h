// The LALR(1) analysis: precedences, first sets, states, follow sets,
// actions, compression and state order, and the report file.
#pragma once

#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

/// Where RunAnalysis stops: the tests stop early to look at the first sets,
/// the states or the follow sets while they can still be read.
enum AnalysisStop {
  STOP_AFTER_FIRST_SETS,
  STOP_AFTER_STATES,
  STOP_AFTER_FOLLOW_SETS,
  STOP_AT_END,
};

/// What the run asks of the analysis.
/// Where FindActions shows each state's actions once its conflicts are
/// resolved, before a default reduce replaces any (the lexer's contexts read
/// the terminals there); no one is told when `take` is null.
struct ActionRowSink {
  void (*take)(void* ctx, const State* stp) = nullptr;
  void* ctx = nullptr;
};

struct AnalysisOptions {
  bool compress = true;  // CompressTables runs (option -c turns it off)
  bool resort = true;    // ResortStates sorts and renumbers (option -r turns it off)
  AnalysisStop stop = STOP_AT_END;
  // Follow sets are bit sets up to this many words of 64 terminals, lists
  // of their words beyond (note [follow sets by their words] in
  // lookahead_set.cc); the tests run both forms.
  int denseSetWords = 16;
};

/// The analysis of a read and numbered grammar, its stages in their fixed
/// order: FindRulePrecedences, FindFirstSets, FindStates (after which
/// g->sorted lists the states in creation order), FindLinks, FindFollowSets,
/// FindActions, CompressTables unless told not to, ResortStates. Errors are
/// counted in g->errorCnt and conflicts in g->nConflict; neither stops it.
/// What the stages keep between calls and hand on to each other is in
/// g->analysis (analysis/context.h), which RunAnalysis makes anew, so that
/// each analysis starts as in a fresh process.
/// `rows` is told each state's action row (FindActions).
void RunAnalysis(Grammar* g, const AnalysisOptions& opts = {}, const ActionRowSink& rows = {});

/// Gives each rule without a precedence mark the precedence symbol of its
/// first right-hand symbol that has a precedence (a class: its first member
/// that has one).
void FindRulePrecedences(Grammar* g);
/// Marks the nullable nonterminals (lambda) and makes every nonterminal's
/// first set, each in time proportional to the grammar's size (note [first
/// sets in one walk] in precedence_first.cc).
void FindFirstSets(Grammar* g);
/// Builds the LR(0) states from the start symbol's rules (numbered in
/// depth-first order, with their SHIFT actions), seeding each state's follow
/// sets with the lookaheads made inside it and recording the backward links
/// between configurations. Reports a %start_symbol that is not a
/// nonterminal and a start symbol used on a right-hand side.
void FindStates(Grammar* g);
/// Gives every configuration its follow set (items shifted from one item
/// share its set) and turns the backward links into forward links.
void FindLinks(Grammar* g);
/// Propagates the follow sets along the forward links until nothing
/// changes; afterwards only the sets of complete configurations remain.
void FindFollowSets(Grammar* g);
/// Adds the reduce and accept actions, sorts each state's actions and
/// resolves its conflicts. With `chooseDefaults` (CompressTables follows),
/// each state's default reduce is chosen as soon as its conflicts are
/// resolved and the reduces it replaces go back to the pool, so the lists
/// never all stand at full length at once.
void FindActions(Grammar* g, bool chooseDefaults = false, const ActionRowSink& rows = {});
/// One item of a state: rule `rp` with the dot before its symbol `dot`.
struct Item {
  Rule* rp;
  int dot;
};
/// Every item of the state, basis and closure, in the order of its sorted
/// list (rule position in the file, then dot), into *items (cleared first).
/// The state's own list holds only some of them (note [closure groups]).
void State_items(const State* stp, std::vector<Item>* items);

/// Reports each cycle of rules that derives a nonterminal from itself
/// without input and that the finished tables go round forever on some
/// lookahead (note [unit cycles]). Runs after ResortStates.
void FindUnitCycles(Grammar* g);
/// The state's action on `sym` in the finished tables (a goto when `sym`
/// is a nonterminal), or null.
const Action* FinalAction_on(const State* stp, int sym);
/// The action the generated parser takes in `stp` on token `tok`: the
/// explicit action, the token's fallbacks, the wildcard, the default
/// reduce; null for none (a syntax error).
const Action* FinalAction_forToken(const Grammar* g, const State* stp, int tok);
/// The rule whose reduce compression makes the state's default (note
/// [default rule] in compress.cc), read from its actions before any
/// default is set: null when it has none, or when it shifts the wildcard.
/// `reduceCount` is scratch of zeros per rule, left so.
Rule* DefaultRule_of(const Grammar* g, const State* stp, std::vector<int>* reduceCount);
/// Makes each state's most frequent reduce its default (unless FindActions
/// did), turns shifts into states that only reduce into SHIFTREDUCE, and
/// lets gotos through unit rules without code take the action of the goto
/// on the rule's left-hand side.
void CompressTables(Grammar* g);
/// Hands back every configuration once nothing reads them any more (after
/// the report): each state's bp and cfp become null.
void ReleaseConfigurations(Grammar* g);
/// Counts each state's terminal and nonterminal actions, sets its default
/// action and clears its offsets; with `resort` also sorts the states after
/// state 0 (stateResortCompare) and renumbers them. Sets nxState.
void ResortStates(Grammar* g, bool resort);
/// The final order of states (qsort comparator on two State pointers): more
/// nonterminal actions first, then more terminal actions, then higher number.
int stateResortCompare(const void* a, const void* b);

/// Writes the report file (suffix ".out").
void ReportOutput(Grammar* g);
/// Appends the report's line for one action, without its line break: the
/// lookahead right-justified to `indent`, the action's word, its target and
/// any conflict mark. Returns 0, having appended nothing, for an action the
/// report does not show (NOT_USED, and what precedence dropped unless
/// `showPrecedence`).
int PrintAction(std::string* out, const Grammar* g, const Action* ap, int indent,
                bool showPrecedence);

}  // namespace vesk
