// The follow sets of the analysis against a plain reference: on random
// grammars, the least fixpoint of the LALR(1) lookahead equations, solved by
// passes over every item of every state with a set of its own until a pass
// changes nothing, gives every complete item the set FindFollowSets gives it
// with its shared sets and its propagation order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/test_probe.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

using Terminals = std::vector<bool>;  // indexed by terminal index
using Basis = std::vector<std::pair<int, int>>;  // (rule index, dot), sorted

struct Reference {
  Grammar* g;
  int nT;
  std::vector<Rule*> rules;
  std::vector<const Rule*> byIndex;
  std::map<const Symbol*, std::vector<Rule*>> rulesOf;
  std::map<const Symbol*, Terminals> first;
  std::map<const Symbol*, bool> nullable;

  explicit Reference(Grammar* grammar) : g(grammar), nT(grammar->nTerminal) {
    for (Rule* rp = g->rule; rp; rp = rp->next) {
      rules.push_back(rp);
      rulesOf[rp->lhs].push_back(rp);
      if (rp->index >= static_cast<int>(byIndex.size())) byIndex.resize(rp->index + 1);
      byIndex[rp->index] = rp;
    }
    // First sets and nullable nonterminals, by passes until nothing changes.
    for (bool changed = true; changed;) {
      changed = false;
      for (Rule* rp : rules) {
        Terminals& f = Of(rp->lhs);
        Terminals add = FirstOf(rp, 0, nullptr);
        for (int t = 0; t < nT; t++)
          if (add[t] && !f[t]) f[t] = changed = true;
        bool all = true;
        for (int i = 0; i < rp->nrhs && all; i++) all = Nullable(rp->rhs[i]);
        if (all && !nullable[rp->lhs]) nullable[rp->lhs] = changed = true;
      }
    }
  }

  Terminals& Of(const Symbol* sp) {
    auto it = first.find(sp);
    if (it == first.end()) it = first.emplace(sp, Terminals(nT, false)).first;
    return it->second;
  }
  bool Nullable(const Symbol* sp) { return sp->type == NONTERMINAL && nullable[sp]; }

  // The terminals that can begin rhs[from..] of the rule; *rest tells
  // whether all of it can derive the empty string.
  Terminals FirstOf(const Rule* rp, int from, bool* rest) {
    Terminals f(nT, false);
    int i = from;
    for (; i < rp->nrhs; i++) {
      const Symbol* sp = rp->rhs[i];
      if (sp->type == TERMINAL) {
        f[sp->index] = true;
        break;
      }
      const Terminals& s = Of(sp);
      for (int t = 0; t < nT; t++) f[t] = f[t] || s[t];
      if (!Nullable(sp)) break;
    }
    if (rest) *rest = i == rp->nrhs;
    return f;
  }
};

Basis BasisOf(const State* stp) {
  Basis b;
  for (const Config* cfp = stp->bp; cfp; cfp = cfp->bp) b.push_back({cfp->rp->index, cfp->dot});
  std::sort(b.begin(), b.end());
  return b;
}

// Solves the lookahead equations over the states the analysis built: the
// start symbol's rules in the first state have "$"; an item's set flows to
// the item one symbol on in the successor over that symbol; an item before
// a nonterminal X gives each rule of X at its start in the same state the
// first terminals of what follows X, and its own set when that can vanish.
// Returns, per state, the set of each item (rule index, dot).
std::vector<std::map<std::pair<int, int>, Terminals>> PlainFollowSets(Grammar* g,
                                                                     std::string* fault) {
  Reference ref(g);
  std::map<Basis, int> stateOf;
  for (int i = 0; i < g->nState; i++) stateOf[BasisOf(g->sorted[i])] = i;
  std::vector<std::map<std::pair<int, int>, Terminals>> sets(g->nState);
  std::vector<Item> items;
  for (int i = 0; i < g->nState; i++) {
    State_items(g->sorted[i], &items);
    for (const Item& it : items) sets[i][{it.rp->index, it.dot}] = Terminals(ref.nT, false);
  }
  // The successor of each state over each symbol.
  std::vector<std::map<const Symbol*, int>> succ(g->nState);
  for (int i = 0; i < g->nState; i++) {
    std::map<const Symbol*, Basis> next;
    State_items(g->sorted[i], &items);
    for (const Item& it : items)
      if (it.dot < it.rp->nrhs) next[it.rp->rhs[it.dot]].push_back({it.rp->index, it.dot + 1});
    for (auto& [sp, basis] : next) {
      std::sort(basis.begin(), basis.end());
      auto it = stateOf.find(basis);
      if (it == stateOf.end()) {
        *fault = std::string("no successor of state ") + std::to_string(i) + " over " + sp->name;
        return {};
      }
      succ[i][sp] = it->second;
    }
  }
  auto grow = [](Terminals* to, const Terminals& from) {
    bool grew = false;
    for (size_t t = 0; t < from.size(); t++)
      if (from[t] && !(*to)[t]) (*to)[t] = grew = true;
    return grew;
  };
  for (const Config* cfp = g->sorted[0]->bp; cfp; cfp = cfp->bp)
    if (cfp->dot == 0 && cfp->rp->lhs == g->startRule->lhs) sets[0][{cfp->rp->index, 0}][0] = true;
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < g->nState; i++) {
      for (auto& [item, f] : sets[i]) {
        const Rule* rp = ref.byIndex[item.first];
        if (item.second == rp->nrhs) continue;
        const Symbol* x = rp->rhs[item.second];
        changed |= grow(&sets[succ[i][x]][{item.first, item.second + 1}], f);
        if (x->type != NONTERMINAL) continue;
        bool vanishes = false;
        Terminals spont = ref.FirstOf(rp, item.second + 1, &vanishes);
        for (const Rule* xr : ref.rulesOf[x]) {
          Terminals& to = sets[i][{xr->index, 0}];
          changed |= grow(&to, spont);
          if (vanishes) changed |= grow(&to, f);
        }
      }
    }
  }
  return sets;
}

TEST(FollowReference, SharedSetsGiveThePlainFixpoint) {
  std::mt19937 rng(20261224);
  int compared = 0;
  for (int n = 0; n < 300; n++) {
    // Mostly small grammars, where the corners are dense; some larger ones,
    // and some of 200 terminals, all declared by a rule of their own (never
    // reached), so that the follow sets' words lie far apart.
    const bool wide = n % 15 == 14;
    int nT = wide ? 200 : 2 + static_cast<int>(rng() % 5);
    int nN = wide ? 30 : 2 + static_cast<int>(rng() % (n % 10 == 9 ? 25 : 7));
    std::string text = RandomGrammar(&rng, nT, nN);
    if (wide) {
      text += "every ::=";
      for (int t = 0; t < nT; t++) text += " T" + std::to_string(t);
      text += ".\n";
    }
    SCOPED_TRACE(text);
    ::testing::internal::CaptureStderr();
    // Every other grammar with follow sets as lists of words, the form of
    // grammars of many terminals.
    Grammar* g = AnalyseFollowSets(text, false, n % 2 ? 0 : 16);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(g->errorCnt, 0) << err;
    // Each basis is kept in item order (the state table matches bases item
    // by item) and no two states share one.
    std::set<Basis> bases;
    for (int i = 0; i < g->nState; i++) {
      Basis kept;
      for (const Config* cfp = g->sorted[i]->bp; cfp; cfp = cfp->bp) kept.push_back({cfp->rp->index, cfp->dot});
      ASSERT_TRUE(std::adjacent_find(kept.begin(), kept.end(), std::greater_equal<>()) == kept.end())
          << "state " << i;
      ASSERT_TRUE(bases.insert(kept).second) << "state " << i;
    }
    std::string fault;
    auto want = PlainFollowSets(g, &fault);
    ASSERT_EQ(fault, "");
    FindLinks(g);
    FindFollowSets(g);
    for (int i = 0; i < g->nState; i++) {
      for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
        if (cfp->dot != cfp->rp->nrhs) continue;
        const Terminals& w = want[i][{cfp->rp->index, int(cfp->dot)}];
        std::vector<std::string> expected;
        for (int t = 0; t < g->nTerminal; t++)
          if (w[t]) expected.push_back(g->symbols[t]->name);
        ASSERT_EQ(FollowNames(g, cfp->fws), expected)
            << "state " << i << ", item " << ItemText(cfp->rp, cfp->dot);
        compared++;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace vesk::testing
