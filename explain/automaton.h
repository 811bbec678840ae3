// The explainer's own copy of the parser's states: items, gotos and
// predecessors under the final state numbers, and the grammar facts it needs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

/// One item of a state: a rule (its iRule) and a dot position.
struct XItem {
  int rule = 0;
  int dot = 0;
};

/// One state under its final number.
struct XState {
  std::vector<XItem> items;        // the full list, kernel items first
  int nKernel = 0;
  std::vector<std::pair<int, int>> after;  // (symbol after the dot, item), sorted
  std::vector<std::array<int, 3>> byItem;  // (rule, dot, item), sorted
  std::vector<std::pair<int, int>> gotos;  // (symbol, state), sorted by symbol
  std::vector<std::pair<int, int>> preds;  // (state, symbol) with a goto here
  int dist = -1;                   // fewest tokens from state 0 (note [contexts shortest in tokens])
};

/// The grammar and its states, copied before the configurations are handed back.
struct Automaton {
  const Grammar* g = nullptr;
  std::vector<Rule*> rules;            // by iRule
  std::vector<Symbol*> symbols;        // by index (terminals, nonterminals, compounds after)
  std::vector<int> canon;              // per symbol: its representative (compounds with equal members share one)
  std::vector<std::vector<int>> rulesOf;  // per nonterminal: its rules (iRule), in file order
  int nTerminal = 0;
  std::vector<char> nullable;          // per symbol: Symbol.lambda (FIRST is Symbol.firstSet)
  std::vector<std::vector<std::pair<int, int>>> leftCorners;  // per symbol: (rule, i) where it is rhs[i]
                                                              // after a nullable rhs[0..i)
  std::vector<std::vector<int>> classesOf;  // per token: the classes holding it
  std::vector<int> shortLen;           // per symbol: length of its shortest terminal string
  std::vector<int> shortRule;          // per nonterminal: the rule giving it
  std::vector<int> weight;             // per symbol: what a step back over it costs a search (shortLen, bounded)
  std::vector<XState> states;          // by final number
};

/// Symbols are numbered as in the grammar; compound symbols follow the
/// nonterminals and "{default}" at their own indices, which are at least nSymbol.
Automaton Automaton_build(Grammar* g);

/// True when terminal `t` is `sym` or a member of it.
bool Automaton_matches(const Automaton& a, int sym, int t);
/// A token that both terminals `x` and `y` (tokens or classes) stand for,
/// the first in member order, or -1.
int Automaton_commonToken(const Automaton& a, int x, int y);
/// True when `t` is in FIRST(sym).
bool Automaton_inFirst(const Automaton& a, int sym, int t);
/// The successor of `state` on `sym`, or -1.
int Automaton_goto(const Automaton& a, int state, int sym);
/// The items of `state` with the left-hand side of its item `item` after
/// their dot (where a chain at that item climbs to): [first, last) of `after`.
std::pair<const std::pair<int, int>*, const std::pair<int, int>*> Automaton_parents(const Automaton& a, int state,
                                                                                   int item);
/// The item index of (rule, dot) in `state`, or -1.
int Automaton_find(const Automaton& a, int state, int rule, int dot);
/// The name of a symbol as the report prints it (a compound's members joined by "|").
std::string Automaton_name(const Automaton& a, int sym);

}  // namespace vesk
