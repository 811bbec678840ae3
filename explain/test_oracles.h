// Test-side oracles for the explanations, built from the grammar alone: a
// canonical LR(1) item set for a prefix, a tree checker and a parse counter.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/model.h"
#include "explain/tree.h"

namespace vesk::testing {

/// The grammar as plain numbers, with nullable and FIRST by a fixpoint.
struct Oracle {
  const Grammar* g = nullptr;
  std::vector<const Rule*> rules;      // by iRule
  std::map<int, std::vector<int>> rulesOf;
  std::set<int> nullable;
  std::map<int, std::set<int>> first;  // per symbol index: terminal indices

  std::map<int, long> minLen;          // per symbol: its shortest string's length
  std::map<int, const Symbol*> symbolAt;  // every symbol of the rules, by index

  explicit Oracle(const Grammar* gr) : g(gr) {
    rules.resize(g->nRule);
    for (const Rule* rp = g->rule; rp; rp = rp->next) {
      rules[rp->iRule] = rp;
      rulesOf[rp->lhs->index].push_back(rp->iRule);
    }
    auto firstOf = [&](const Symbol* s) -> std::set<int>& {
      std::set<int>& f = first[s->index];
      if (s->type == TERMINAL) f.insert(s->index);
      if (s->type == COMPOUND)
        for (int i = 0; i < s->nSubsym; i++) f.insert(s->subsym[i]->index);
      return f;
    };
    for (const Rule* rp : rules) {
      firstOf(rp->lhs);
      symbolAt[rp->lhs->index] = rp->lhs;
      for (int i = 0; i < rp->nrhs; i++) firstOf(rp->rhs[i]), symbolAt[rp->rhs[i]->index] = rp->rhs[i];
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (const Rule* rp : rules) {
        std::set<int>& f = firstOf(rp->lhs);
        size_t before = f.size();
        bool allNull = true;
        for (int i = 0; i < rp->nrhs && allNull; i++) {
          std::set<int>& fs = firstOf(rp->rhs[i]);
          f.insert(fs.begin(), fs.end());
          allNull = nullable.count(rp->rhs[i]->index) > 0;
        }
        if (allNull && nullable.insert(rp->lhs->index).second) changed = true;
        if (f.size() != before) changed = true;
      }
    }
    const long inf = 1L << 40;
    for (auto& [sym, f] : first) minLen[sym] = isTerminal(sym) ? 1 : inf;
    for (bool changed = true; changed;) {
      changed = false;
      for (const Rule* rp : rules) {
        long len = 0;
        for (int i = 0; i < rp->nrhs; i++) len = std::min(inf, len + minLen[rp->rhs[i]->index]);
        if (len < minLen[rp->lhs->index]) minLen[rp->lhs->index] = len, changed = true;
      }
    }
  }

  bool isTerminal(int sym) const {
    auto it = symbolAt.find(sym);
    return it == symbolAt.end() ? sym < g->nTerminal : it->second->type != NONTERMINAL;
  }

  // ---- canonical LR(1) ----
  using Item = std::tuple<int, int, int>;  // rule, dot, lookahead

  std::set<Item> closure(std::set<Item> items) const {
    std::vector<Item> work(items.begin(), items.end());
    while (!work.empty()) {
      auto [r, d, la] = work.back();
      work.pop_back();
      const Rule* rp = rules[r];
      if (d >= rp->nrhs || rp->rhs[d]->type != NONTERMINAL) continue;
      // FIRST of what follows the nonterminal, then the item's lookahead.
      std::set<int> follow;
      bool allNull = true;
      for (int i = d + 1; i < rp->nrhs && allNull; i++) {
        const std::set<int>& f = first.at(rp->rhs[i]->index);
        follow.insert(f.begin(), f.end());
        allNull = nullable.count(rp->rhs[i]->index) > 0;
      }
      if (allNull) follow.insert(la);
      auto it = rulesOf.find(rp->rhs[d]->index);
      if (it == rulesOf.end()) continue;
      for (int r2 : it->second)
        for (int b : follow)
          if (items.insert({r2, 0, b}).second) work.push_back({r2, 0, b});
    }
    return items;
  }

  /// The canonical LR(1) item set after reading `prefix` from the start.
  std::set<Item> lr1(const std::vector<int>& prefix) const {
    std::set<Item> items;
    for (const Rule* rp : rules)
      if (rp->lhsStart) items.insert({rp->iRule, 0, 0});
    items = closure(items);
    for (int x : prefix) {
      std::set<Item> next;
      for (auto [r, d, la] : items)
        if (d < rules[r]->nrhs && rules[r]->rhs[d]->index == x) next.insert({r, d + 1, la});
      items = closure(next);
    }
    return items;
  }

  static bool holds(const std::set<Item>& items, int rule, int dot, int la) {
    return items.count({rule, dot, la}) > 0;
  }
  static bool holdsCore(const std::set<Item>& items, int rule, int dot) {
    auto it = items.lower_bound({rule, dot, -1});
    return it != items.end() && std::get<0>(*it) == rule && std::get<1>(*it) == dot;
  }
  static std::set<std::pair<int, int>> cores(const std::set<Item>& items) {
    std::set<std::pair<int, int>> c;
    for (auto [r, d, la] : items) c.insert({r, d});
    return c;
  }

  // ---- trees ----

  /// "" when every inner node is its rule's right-hand side, every empty
  /// leaf nullable and the node's symbol its rule's left-hand side; else
  /// what is wrong.
  std::string checkTree(const DerivationTree& t, int node = -1) const {
    const DerivationNode& n = t.nodes[node < 0 ? t.root : node];
    if (n.vanish) return nullable.count(n.sym) ? "" : "empty leaf not nullable";
    if (n.rule < 0) return "";
    const Rule* rp = rules[n.rule];
    if (rp->lhs->index != n.sym) return "node symbol is not the rule's lhs";
    std::vector<int> kids;
    for (int k : n.kids)
      if (t.nodes[k].sym != DOT_LEAF) kids.push_back(t.nodes[k].sym);
    if (int(kids.size()) != rp->nrhs) return "children are not the rule's rhs";
    for (int i = 0; i < rp->nrhs; i++)
      if (kids[i] != rp->rhs[i]->index) return "children are not the rule's rhs";
    for (int k : n.kids) {
      std::string e = checkTree(t, k);
      if (!e.empty()) return e;
    }
    return "";
  }

  /// The non-empty leaves from left to right (the dot as DOT_LEAF).
  static std::vector<int> leaves(const DerivationTree& t, int node = -1) {
    std::vector<int> out;
    const DerivationNode& n = t.nodes[node < 0 ? t.root : node];
    if (n.vanish) return out;
    if (n.rule < 0) return {n.sym};
    for (int k : n.kids) {
      std::vector<int> sub = leaves(t, k);
      out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
  }

  // ---- parse counting ----

  /// The number of parse trees of `tokens` from `sym`, up to `cap` (a chart
  /// over spans; the grammar must have no cycle A =>+ A).
  int countParses(int sym, const std::vector<int>& tokens, int cap = 2) const {
    std::map<std::tuple<int, int, int>, int> memo;
    return count(sym, 0, int(tokens.size()), tokens, cap, memo);
  }

 private:
  int count(int sym, int i, int j, const std::vector<int>& tok, int cap,
            std::map<std::tuple<int, int, int>, int>& memo) const {
    if (isTerminal(sym)) {
      if (j != i + 1) return 0;
      auto at = symbolAt.find(sym);
      const Symbol* s = at == symbolAt.end() ? nullptr : at->second;
      if (sym == tok[i]) return 1;
      if (s && s->type == COMPOUND)
        for (int k = 0; k < s->nSubsym; k++)
          if (s->subsym[k]->index == tok[i]) return 1;
      return 0;
    }
    auto key = std::make_tuple(sym, i, j);
    auto it = memo.find(key);
    if (it != memo.end()) return it->second;
    memo[key] = 0;  // a cycle would read this
    long total = 0;
    auto rs = rulesOf.find(sym);
    if (rs != rulesOf.end())
      for (int r : rs->second) total += seq(rules[r], 0, i, j, tok, cap, memo);
    int c = int(std::min<long>(total, cap));
    memo[key] = c;
    return c;
  }

  // Parses of rhs[k..] over tokens i..j. A symbol is tried only on spans its
  // shortest string and the shortest strings of the rest leave room for, so
  // the one-span recursion follows real derivation steps and ends (no cycles).
  long seq(const Rule* rp, int k, int i, int j, const std::vector<int>& tok, int cap,
           std::map<std::tuple<int, int, int>, int>& memo) const {
    if (k == rp->nrhs) return i == j ? 1 : 0;
    long rest = 0;
    for (int r = k + 1; r < rp->nrhs; r++) rest += minLen.at(rp->rhs[r]->index);
    long total = 0;
    for (int m = i + int(std::min<long>(minLen.at(rp->rhs[k]->index), j - i + 1)); m + rest <= j && total < cap;
         m++) {
      int c = count(rp->rhs[k]->index, i, m, tok, cap, memo);
      if (c) total += c * seq(rp, k + 1, m, j, tok, cap, memo);
    }
    return std::min<long>(total, cap);
  }
};

}  // namespace vesk::testing
