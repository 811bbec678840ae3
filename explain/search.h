// The searches behind an explanation: the shortest prefix whose LR(1) state
// holds two items with one lookahead, and a bounded search for one input
// with two trees. Budgets are counted in steps.
#pragma once

#include <vector>

#include "explain/automaton.h"
#include "explain/tree.h"

namespace vesk {

/// What a search starts from: the conflict state, the token and two items
/// of that state (the second is ignored by a one-item search).
struct SearchStart {
  int state = 0;
  int token = 0;
  int item1 = 0;
  int item2 = 0;
  bool need1 = true;  // the item still needs the token after it (a reduce)
  bool need2 = true;
};

/// A context: the prefix from state 0 to the conflict state and, per item,
/// the chain of rule instances from a start rule down to that item.
struct ItemContext {
  bool found = false;
  bool exhausted = false;         // the budget ran out first
  int steps = 0;
  long work = 0;                  // steps and items climbed through (the run's budget)
  std::vector<int> prefix;        // symbols
  std::vector<ChainFrame> chain1, chain2;  // outermost first
};

/// Phase A: the shortest shared prefix whose LR(1) state holds both items
/// with the token (an exact search, up to `budget` steps).
ItemContext FindJointContext(const Automaton& a, const SearchStart& s, int budget);
/// The shortest prefix whose LR(1) state holds item1 with the token.
ItemContext FindOwnContext(const Automaton& a, const SearchStart& s, int budget);

/// An input with two trees: both trees have the same root and frontier.
struct Ambiguity {
  bool found = false;
  int steps = 0;
  int outerSteps = 0, unifySteps = 0, contextSteps = 0;
  long work = 0;          // steps and items climbed through (the run's budget)
  bool exhausted = false;
  bool pruned = false;    // a bound (steps, form length, climbs) left part of the search out
  DerivationTree tree1, tree2;      // rooted where the two derivations part
  DerivationTree outer;             // the context above them, its leaf `hole` standing for the root
  int hole = -1;
  std::vector<int> prefix;  // the whole prefix from state 0 to the conflict state
};

/// Budgets of the unifying search.
struct UnifyBudget {
  int outerSteps = 20000;   // product nodes expanded, per search
  int perMerge = 2000;      // unification steps, per attempt
  int total = 50000;        // unification steps, per search
  int context = 200000;     // steps of the context searches above merges, per search
};

/// Phase B: a bounded search for an input with two trees, one through each item.
Ambiguity FindAmbiguity(const Automaton& a, const SearchStart& s, const UnifyBudget& budget);

}  // namespace vesk
