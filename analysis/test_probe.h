// Test helpers for the analysis: items, states and actions of an analysed
// grammar looked up and printed by name.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"
#include "analysis/states.h"
#include "core/model.h"
#include "core/text_out.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {

/// ReadGrammar, then the analysis through FindStates, or with `propagate`
/// through FindFollowSets. The follow sets can be read only here: after
/// FindStates every set holds the lookaheads made inside its own state; after
/// FindFollowSets the sets of complete configurations are final and every
/// other set has been handed back; FindActions hands back the rest.
/// `denseSetWords` chooses the follow sets' form (AnalysisOptions).
inline Grammar* AnalyseFollowSets(const std::string& text, bool propagate, int denseSetWords = 16) {
  Grammar* g = ReadGrammar(text);
  if (g->errorCnt > 0 || g->nRule == 0) return g;
  RunAnalysis(g, {.stop = propagate ? STOP_AFTER_FOLLOW_SETS : STOP_AFTER_STATES,
                  .denseSetWords = denseSetWords});
  return g;
}

// A grammar of `nT` terminals and `nN` nonterminals with one to four rules
// each of up to four symbols (one in seven empty), recursion of every kind
// and no further structure: unreachable and unproductive nonterminals are
// allowed. The start symbol occurs on no right-hand side. With `shuffled`
// the rules after the first come in random order, so that the rules of one
// nonterminal need not stand together.
inline std::string RandomGrammar(std::mt19937* rng, int nT, int nN, bool shuffled = false) {
  auto below = [rng](int n) { return static_cast<int>((*rng)() % static_cast<unsigned>(n)); };
  std::vector<std::string> rules;
  for (int k = 0; k < nN; k++) {
    int alts = 1 + below(4);
    for (int a = 0; a < alts; a++) {
      std::string text = "n" + std::to_string(k) + " ::=";
      int len = below(7) == 0 ? 0 : 1 + below(4);
      for (int i = 0; i < len; i++)
        text += below(5) < 2 ? " n" + std::to_string(below(nN)) : " T" + std::to_string(below(nT));
      rules.push_back(text + ".\n");
    }
  }
  if (shuffled)
    for (size_t i = rules.size(); i > 1; i--) std::swap(rules[i - 1], rules[below(static_cast<int>(i))]);
  std::string text = "start ::= n0.\n";
  for (const std::string& r : rules) text += r;
  return text;
}

/// "lhs ::= a * b" for a configuration, as the report shows it.
inline std::string ItemText(const Rule* rp, int dot) {
  std::string s;
  put_rule_text(&s, rp, dot);
  return s;
}

/// The items of a list linked through `next` (full) or `bp` (basis).
inline std::vector<std::string> Items(const Config* cfp, bool basisOnly) {
  std::vector<std::string> v;
  for (; cfp; cfp = basisOnly ? cfp->bp : cfp->next)
    v.push_back(ItemText(cfp->rp, cfp->dot));
  return v;
}

/// The first state whose basis holds the item `item`, or null.
inline State* StateByBasis(Grammar* g, const std::string& item) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->bp; cfp; cfp = cfp->bp)
      if (ItemText(cfp->rp, cfp->dot) == item) return g->sorted[i];
  return nullptr;
}

/// Every item of a state, basis and closure, in list order.
inline std::vector<std::string> AllItems(const State* stp) {
  std::vector<Item> items;
  State_items(stp, &items);
  std::vector<std::string> v;
  for (const Item& it : items) v.push_back(ItemText(it.rp, it.dot));
  return v;
}

/// The configuration of `stp` printed as `item`, or null. An item at the
/// start of its rule that left the state's list is represented by the item
/// of its left-hand side's first rule, which holds the set they share.
inline Config* ConfigByItem(State* stp, const std::string& item) {
  for (Config* cfp = stp->cfp; cfp; cfp = cfp->next)
    if (ItemText(cfp->rp, cfp->dot) == item) return cfp;
  std::vector<Item> items;
  State_items(stp, &items);
  for (const Item& it : items) {
    if (it.dot != 0 || ItemText(it.rp, 0) != item) continue;
    for (Config* cfp = stp->cfp; cfp; cfp = cfp->next)
      if (cfp->dot == 0 && cfp->rp == it.rp->lhs->rule) return cfp;
  }
  return nullptr;
}

/// Names of the terminals of a follow set, ascending. Before propagation
/// an item whose dot has moved has no set: it is empty.
inline std::vector<std::string> FollowNames(Grammar* g, const FollowSet* fws) {
  std::vector<std::string> v;
  if (fws) FollowSet_each(fws, [&](int e) { v.push_back(g->symbols[e]->name); });
  return v;
}

/// Names of the terminals in a first set, ascending.
inline std::vector<std::string> SetNames(Grammar* g, Set first) {
  std::vector<std::string> v;
  for (int i = 0; first && i < g->nTerminal; i++)
    if (LookaheadSet_has(first, i)) v.push_back(g->symbols[i]->name);
  return v;
}

inline const char* TypeName(ActionType t) {
  static const char* const names[] = {
      "SHIFT",      "ACCEPT",      "REDUCE",      "ERROR",
      "SSCONFLICT", "SRCONFLICT",  "RRCONFLICT",  "SH_RESOLVED",
      "RD_RESOLVED", "NOT_USED",   "SHIFTREDUCE"};
  return names[t];
}

/// One line per action: "lookahead TYPE target" where the target is the
/// state number or the rule's left-hand side and position ("r2"), and
/// " (via e)" marks a copied action.
inline std::vector<std::string> ActionLines(const Grammar* g, const State* stp) {
  std::vector<std::string> v;
  for (const Action* ap = stp->ap; ap; ap = ap->next) {
    std::string s = std::string(ap->sp->name) + " " + TypeName(ap->type);
    switch (ap->type) {
      case SHIFT:
      case ERROR:
      case SSCONFLICT:
      case SH_RESOLVED:
        s += " " + std::to_string(ap->x.stp->statenum);
        break;
      case ACCEPT:
        break;
      default:
        s += " r" + std::to_string(ap->x.rp->index);
    }
    if (Symbol* opt = Action_spOpt(g, ap)) s += std::string(" (via ") + opt->name + ")";
    v.push_back(s);
  }
  return v;
}

}  // namespace vesk::testing
