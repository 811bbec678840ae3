// The explainer's copy of the states, made from the configurations while
// they still exist, and the grammar facts: FIRST, nullable, shortest strings.
#include "explain/automaton.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "analysis/states.h"

namespace vesk {

namespace {

void setFirst(Automaton& a, int sym, int t) {
  a.first[size_t(sym) * a.words + (t >> 6)] |= uint64_t(1) << (t & 63);
}

// Adds FIRST(from) to FIRST(to); true when it grew.
bool addFirst(Automaton& a, int to, int from) {
  bool grew = false;
  for (int w = 0; w < a.words; w++) {
    uint64_t& d = a.first[size_t(to) * a.words + w];
    uint64_t u = d | a.first[size_t(from) * a.words + w];
    grew |= u != d;
    d = u;
  }
  return grew;
}

void findFirstSets(Automaton& a) {
  size_t n = a.symbols.size();
  a.first.assign(n * a.words, 0);
  a.nullable.assign(n, 0);
  for (size_t s = 0; s < n; s++) {
    Symbol* sp = a.symbols[s];
    if (!sp) continue;
    if (sp->type == TERMINAL && int(s) < a.nTerminal) setFirst(a, int(s), int(s));
    if (sp->type == COMPOUND)
      for (int i = 0; i < sp->nSubsym; i++) setFirst(a, int(s), sp->subsym[i]->index);
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (Rule* rp : a.rules) {
      int lhs = rp->lhs->index;
      bool allNull = true;
      for (int i = 0; i < rp->nrhs && allNull; i++) {
        int s = rp->rhs[i]->index;
        changed |= addFirst(a, lhs, s);
        allNull = a.nullable[s];
      }
      if (allNull && !a.nullable[lhs]) a.nullable[lhs] = 1, changed = true;
    }
  }
}

// Shortest terminal strings, by relaxing every rule until nothing shrinks.
// The error symbol is no input token: it weighs ERROR_WEIGHT tokens, so a
// string holds it only where every string does.
constexpr int ERROR_WEIGHT = 1 << 16;

void findShortest(Automaton& a) {
  size_t n = a.symbols.size();
  a.shortLen.assign(n, INT_MAX);
  a.shortRule.assign(n, -1);
  for (size_t s = 0; s < n; s++)
    if (a.symbols[s] && a.symbols[s]->type != NONTERMINAL)
      a.shortLen[s] = a.symbols[s] == a.g->errSym ? ERROR_WEIGHT : 1;
  for (bool changed = true; changed;) {
    changed = false;
    for (Rule* rp : a.rules) {
      long len = 0;
      for (int i = 0; i < rp->nrhs && len < INT_MAX; i++) {
        int l = a.shortLen[rp->rhs[i]->index];
        len = l == INT_MAX ? INT_MAX : std::min<long>(len + l, INT_MAX - 1);
      }
      int lhs = rp->lhs->index;
      if (len < a.shortLen[lhs]) {
        a.shortLen[lhs] = int(len);
        a.shortRule[lhs] = rp->iRule;
        changed = true;
      }
    }
  }
}

// Distances from state 0 along gotos.
void findDistances(Automaton& a) {
  if (a.states.empty()) return;
  std::deque<int> queue{0};
  a.states[0].dist = 0;
  while (!queue.empty()) {
    int p = queue.front();
    queue.pop_front();
    for (auto [sym, q] : a.states[p].gotos) {
      (void)sym;
      if (a.states[q].dist < 0) {
        a.states[q].dist = a.states[p].dist + 1;
        queue.push_back(q);
      }
    }
  }
}

}  // namespace

Automaton Automaton_build(Grammar* g) {
  Automaton a;
  a.g = g;
  a.nTerminal = g->nTerminal;
  a.words = (g->nTerminal + 63) / 64;
  a.rules.assign(g->nRule, nullptr);
  int maxSym = g->nSymbol;
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    a.rules[rp->iRule] = rp;
    for (int i = 0; i < rp->nrhs; i++) maxSym = std::max(maxSym, rp->rhs[i]->index);
  }
  a.symbols.assign(maxSym + 1, nullptr);
  for (int i = 0; i <= g->nSymbol; i++) a.symbols[i] = g->symbols[i];
  for (Rule* rp : a.rules)
    for (int i = 0; i < rp->nrhs; i++) a.symbols[rp->rhs[i]->index] = rp->rhs[i];
  // Compounds with the same members lead to one successor, as in the states.
  a.canon.resize(a.symbols.size());
  std::map<std::vector<int>, int> byMembers;
  for (size_t s = 0; s < a.symbols.size(); s++) {
    a.canon[s] = int(s);
    Symbol* sp = a.symbols[s];
    if (!sp || sp->type != COMPOUND) continue;
    std::vector<int> members;
    for (int i = 0; i < sp->nSubsym; i++) members.push_back(sp->subsym[i]->index);
    a.canon[s] = byMembers.emplace(members, int(s)).first->second;
  }
  a.rulesOf.resize(a.symbols.size());
  std::vector<Rule*> byFile(a.rules);
  std::sort(byFile.begin(), byFile.end(), [](Rule* x, Rule* y) { return x->index < y->index; });
  for (Rule* rp : byFile) a.rulesOf[rp->lhs->index].push_back(rp->iRule);
  findFirstSets(a);
  findShortest(a);

  // The states: kernel items first, then the closure, each in list order.
  a.states.resize(g->nState);
  std::unordered_map<std::string, int> byKernel;  // a kernel's (rule, dot) pairs as bytes
  auto kernelKey = [](const std::vector<std::pair<int, int>>& k) {
    return std::string(reinterpret_cast<const char*>(k.data()), k.size() * sizeof(k[0]));
  };
  std::vector<Item> items;
  for (int n = 0; n < g->nState; n++) {
    State* stp = g->sorted[n];
    XState& xs = a.states[stp->statenum];
    std::vector<std::pair<int, int>> kernel;
    for (Config* c = stp->bp; c; c = c->bp) {
      xs.items.push_back({c->rp->iRule, c->dot});
      kernel.push_back({c->rp->iRule, int(c->dot)});
    }
    xs.nKernel = int(xs.items.size());
    // Only a start state's kernel holds items with the dot at 0.
    std::unordered_set<int> kernelAt0;
    for (auto& k : kernel)
      if (k.second == 0) kernelAt0.insert(k.first);
    State_items(stp, &items);
    for (const Item& c : items)
      if (c.dot == 0 && (kernelAt0.empty() || !kernelAt0.count(c.rp->iRule)))
        xs.items.push_back({c.rp->iRule, 0});
    std::sort(kernel.begin(), kernel.end());
    byKernel[kernelKey(kernel)] = stp->statenum;
  }
  // Gotos: the kernel each symbol after a dot leads to.
  std::vector<std::array<int, 3>> next;  // (symbol, rule, dot + 1)
  for (int p = 0; p < int(a.states.size()); p++) {
    XState& xs = a.states[p];
    next.clear();
    for (int i = 0; i < int(xs.items.size()); i++) {
      XItem it = xs.items[i];
      Rule* rp = a.rules[it.rule];
      xs.byItem.push_back({it.rule, it.dot, i});
      if (it.dot < rp->nrhs) {
        next.push_back({a.canon[rp->rhs[it.dot]->index], it.rule, it.dot + 1});
        xs.after.push_back({rp->rhs[it.dot]->index, i});
      }
    }
    std::sort(xs.byItem.begin(), xs.byItem.end());
    std::sort(xs.after.begin(), xs.after.end());
    std::sort(next.begin(), next.end());
    std::vector<std::pair<int, int>> kernel;
    for (size_t i = 0; i < next.size();) {
      size_t j = i;
      kernel.clear();
      for (; j < next.size() && next[j][0] == next[i][0]; j++) kernel.push_back({next[j][1], next[j][2]});
      auto found = byKernel.find(kernelKey(kernel));
      if (found != byKernel.end()) {
        xs.gotos.push_back({next[i][0], found->second});
        a.states[found->second].preds.push_back({p, next[i][0]});
      }
      i = j;
    }
  }
  findDistances(a);
  return a;
}

bool Automaton_matches(const Automaton& a, int sym, int t) {
  if (sym == t) return true;
  Symbol* sp = a.symbols[sym];
  if (!sp || sp->type != COMPOUND) return false;
  for (int i = 0; i < sp->nSubsym; i++)
    if (sp->subsym[i]->index == t) return true;
  return false;
}

int Automaton_commonToken(const Automaton& a, int x, int y) {
  Symbol* sp = a.symbols[x];
  if (sp->type != COMPOUND) return Automaton_matches(a, y, x) ? x : -1;
  for (int i = 0; i < sp->nSubsym; i++)
    if (Automaton_matches(a, y, sp->subsym[i]->index)) return sp->subsym[i]->index;
  return -1;
}

bool Automaton_inFirst(const Automaton& a, int sym, int t) {
  return (a.first[size_t(sym) * a.words + (t >> 6)] >> (t & 63)) & 1;
}

int Automaton_goto(const Automaton& a, int state, int sym) {
  const auto& gotos = a.states[state].gotos;
  auto it = std::lower_bound(gotos.begin(), gotos.end(), std::make_pair(a.canon[sym], INT_MIN));
  return it != gotos.end() && it->first == a.canon[sym] ? it->second : -1;
}

std::pair<const std::pair<int, int>*, const std::pair<int, int>*> Automaton_parents(const Automaton& a, int state,
                                                                                   int item) {
  const XState& xs = a.states[state];
  int lhs = a.rules[xs.items[item].rule]->lhs->index;
  auto lo = std::lower_bound(xs.after.begin(), xs.after.end(), std::make_pair(lhs, INT_MIN));
  auto hi = std::lower_bound(lo, xs.after.end(), std::make_pair(lhs + 1, INT_MIN));
  return {xs.after.data() + (lo - xs.after.begin()), xs.after.data() + (hi - xs.after.begin())};
}

int Automaton_find(const Automaton& a, int state, int rule, int dot) {
  const auto& v = a.states[state].byItem;
  auto it = std::lower_bound(v.begin(), v.end(), std::array<int, 3>{rule, dot, INT_MIN});
  return it != v.end() && (*it)[0] == rule && (*it)[1] == dot ? (*it)[2] : -1;
}

std::string Automaton_name(const Automaton& a, int sym) {
  Symbol* sp = a.symbols[sym];
  if (sp->type != COMPOUND || sp->nSubsym == 0) return sp->name;
  std::string s = sp->subsym[0]->name;
  for (int i = 1; i < sp->nSubsym; i++) s += std::string("|") + sp->subsym[i]->name;
  return s;
}

}  // namespace vesk
