// Rule precedences and first sets: the first two analysis steps.
#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/components.h"
#include "analysis/lookahead_set.h"
#include "core/support.h"

namespace vesk {

void FindRulePrecedences(Grammar* g) {
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (rp->precSym) continue;
    for (int i = 0; i < rp->nrhs && !rp->precSym; i++) {
      Symbol* sp = rp->rhs[i];
      if (sp->type == COMPOUND) {
        // A class lends the precedence of its first member that has one.
        for (int j = 0; j < sp->nSubsym; j++) {
          if (sp->subsym[j]->prec >= 0) {
            rp->precSym = sp->subsym[j];
            break;
          }
        }
      } else if (sp->prec >= 0) {
        rp->precSym = sp;
      }
    }
  }
}

// note [first sets in one walk]
// A nonterminal's first set is what its rules begin with: the terminals
// (or a class's members) that open a rule after a nullable prefix, and the
// first sets of the nonterminals met in that prefix. Repeating passes over
// the rules until one adds nothing takes as many passes as the longest
// chain of such nonterminals, so a grammar of chains (c0 ::= c1 Y.
// c1 ::= c2 Y. ...) costs the square of its size. Instead:
// - Nullable: a rule becomes nullable when each of its right-hand symbols
//   is; every rule of nonterminals only counts its symbols not yet known
//   nullable, and each nonterminal, as it becomes nullable, counts down the
//   rules it occurs in (once per occurrence). Empty rules start the work.
// - First sets: each nonterminal takes its rules' opening terminals at
//   once, and the nonterminals of their nullable prefixes become edges of a
//   graph. Its strongly connected components (StrongComponents) come out
//   each after every component it reaches, so taken in that order, the
//   union of a component's members' own terminals and of the sets its edges
//   reach is its members' common first set, final at once.
// Both take time in proportion to the grammar's symbols, times the words
// of a set for the unions.

namespace {
// Terminals are the symbols numbered below nTerminal; a class stands for
// its members.
bool is_terminal(const Grammar* g, const Symbol* sp) {
  return sp->type == COMPOUND || sp->index < g->nTerminal;
}

void find_nullable(Grammar* g, const std::vector<Rule*>& rules) {
  const int nT = g->nTerminal;
  // Occurrences of each nonterminal in the rules made of nonterminals only.
  std::vector<int> pending(rules.size(), -1);  // -1: the rule holds a terminal
  std::vector<int> start(g->nSymbol - nT + 1, 0);
  for (size_t r = 0; r < rules.size(); r++) {
    const Rule* rp = rules[r];
    bool plain = true;
    for (int i = 0; i < rp->nrhs && plain; i++) plain = !is_terminal(g, rp->rhs[i]);
    if (!plain) continue;
    pending[r] = rp->nrhs;
    for (int i = 0; i < rp->nrhs; i++) start[rp->rhs[i]->index - nT + 1]++;
  }
  for (size_t k = 1; k < start.size(); k++) start[k] += start[k - 1];
  std::vector<int> occurrence(start.back());
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (size_t r = 0; r < rules.size(); r++) {
    if (pending[r] < 0) continue;
    for (int i = 0; i < rules[r]->nrhs; i++) occurrence[fill[rules[r]->rhs[i]->index - nT]++] = (int)r;
  }
  std::vector<Symbol*> work;
  for (size_t r = 0; r < rules.size(); r++) {
    Symbol* lhs = rules[r]->lhs;
    if (pending[r] == 0 && !lhs->lambda) {
      lhs->lambda = 1;
      work.push_back(lhs);
    }
  }
  while (!work.empty()) {
    int ix = work.back()->index - nT;
    work.pop_back();
    for (int k = start[ix]; k < start[ix + 1]; k++) {
      int r = occurrence[k];
      Symbol* lhs = rules[r]->lhs;
      if (--pending[r] == 0 && !lhs->lambda) {
        lhs->lambda = 1;
        work.push_back(lhs);
      }
    }
  }
}

void find_first(Grammar* g, const std::vector<Rule*>& rules) {
  const int nT = g->nTerminal;
  const int nN = g->nSymbol - nT;
  // The edges: for each rule, the nonterminals of its nullable prefix.
  std::vector<int> start(nN + 1, 0);
  std::vector<std::pair<int, int>> edges;  // (from, to), nonterminal numbers
  for (Rule* rp : rules) {
    Symbol* s1 = rp->lhs;
    for (int i = 0; i < rp->nrhs; i++) {
      Symbol* s2 = rp->rhs[i];
      if (s2->type == COMPOUND) {
        for (int j = 0; j < s2->nSubsym; j++) LookaheadSet_add(s1->firstSet, s2->subsym[j]->index);
        break;
      }
      if (s2->index < nT) {
        LookaheadSet_add(s1->firstSet, s2->index);
        break;
      }
      if (s2 != s1) edges.push_back({s1->index - nT, s2->index - nT});
      if (!s2->lambda) break;
    }
  }
  for (auto& e : edges) start[e.first + 1]++;
  for (int k = 0; k < nN; k++) start[k + 1] += start[k];
  std::vector<int> to(edges.size());
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (auto& e : edges) to[fill[e.first]++] = e.second;
  }
  edges = {};

  auto set_of = [g, nT](int n) { return g->symbols[n + nT]->firstSet; };
  const int words = LookaheadSet_words(g);
  std::vector<int> comp;
  const int nComp = StrongComponents(start, to, &comp);
  // The members of each component, components in the order they finished.
  std::vector<int> at(nComp + 1, 0), members(nN);
  for (int v = 0; v < nN; v++) at[comp[v] + 1]++;
  for (int c = 0; c < nComp; c++) at[c + 1] += at[c];
  {
    std::vector<int> fill(at.begin(), at.end() - 1);
    for (int v = 0; v < nN; v++) members[fill[comp[v]]++] = v;
  }
  for (int c = 0; c < nComp; c++) {
    // Every component an edge leaves for is done: its sets are final.
    Set acc = set_of(members[at[c]]);
    for (int m = at[c]; m < at[c + 1]; m++) {
      const int u = members[m];
      if (m > at[c]) LookaheadSet_union(acc, set_of(u), words);
      for (int k = start[u]; k < start[u + 1]; k++)
        if (comp[to[k]] != c) LookaheadSet_union(acc, set_of(to[k]), words);
    }
    for (int m = at[c] + 1; m < at[c + 1]; m++) memcpy(set_of(members[m]), acc, sizeof(uint64_t) * words);
  }
}
}  // namespace

void FindFirstSets(Grammar* g) {
  for (int i = 0; i < g->nSymbol; i++) g->symbols[i]->lambda = 0;
  // First sets are bit sets like the follow sets (lookahead_set.h).
  LookaheadSet_size(g);
  for (int i = g->nTerminal; i < g->nSymbol; i++)
    g->symbols[i]->firstSet = LookaheadSet_newLasting(g);
  // note [first sets in one walk]
  std::vector<Rule*> rules;
  for (Rule* rp = g->rule; rp; rp = rp->next) rules.push_back(rp);
  find_nullable(g, rules);
  find_first(g, rules);
}

}  // namespace vesk
