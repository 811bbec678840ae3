// The explainer's copy of the states, made from the configurations while
// they still exist, and the grammar facts: left corners, shortest strings.
#include "explain/automaton.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"

namespace vesk {

namespace {

// Nullable symbols from the analysis (Symbol.lambda), and for each symbol
// the places where it begins what is left of a rule: after a nullable
// start (the left corners the t-part search climbs through).
void FindLeftCorners(Automaton& a) {
  size_t n = a.symbols.size();
  a.nullable.assign(n, 0);
  for (size_t s = 0; s < n; s++)
    if (a.symbols[s] && a.symbols[s]->type == NONTERMINAL) a.nullable[s] = a.symbols[s]->lambda != 0;
  a.leftCorners.assign(n, {});
  a.classesOf.assign(n, {});
  for (Rule* rp : a.rules)
    for (int i = 0; i < rp->nrhs; i++) {
      a.leftCorners[rp->rhs[i]->index].push_back({rp->iRule, i});
      if (!a.nullable[rp->rhs[i]->index]) break;
    }
  for (size_t s = 0; s < n; s++) {
    Symbol* sp = a.symbols[s];
    if (!sp || sp->type != COMPOUND) continue;
    for (int i = 0; i < sp->nSubsym; i++) a.classesOf[sp->subsym[i]->index].push_back(int(s));
  }
}

// note [shortest strings]
// The length of each symbol's shortest terminal string, and the rule that
// gives it, by Knuth's generalisation of Dijkstra's algorithm: a symbol is
// settled when it leaves the queue; a rule's length is known once every
// symbol of its right-hand side is settled, and it then offers that length
// to its left-hand side. Of rules of one length the lowest number wins.
// The error symbol is no input token: it weighs ERROR_WEIGHT tokens, so a
// string holds it only where every string does.
constexpr int ERROR_WEIGHT = 1 << 16;

void FindShortest(Automaton& a) {
  size_t n = a.symbols.size();
  a.shortLen.assign(n, INT_MAX);
  a.shortRule.assign(n, -1);
  std::vector<std::vector<int>> usedIn(n);
  std::vector<int> left(a.rules.size());
  std::vector<long> sum(a.rules.size(), 0);
  using Entry = std::tuple<long, int, int>;  // (length, rule or -1, symbol)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (Rule* rp : a.rules) {
    left[rp->iRule] = rp->nrhs;
    for (int i = 0; i < rp->nrhs; i++) usedIn[rp->rhs[i]->index].push_back(rp->iRule);
    if (rp->nrhs == 0) queue.push({0, rp->iRule, rp->lhs->index});
  }
  for (size_t s = 0; s < n; s++)
    if (a.symbols[s] && a.symbols[s]->type != NONTERMINAL)
      queue.push({a.symbols[s] == a.g->errSym ? ERROR_WEIGHT : 1, -1, int(s)});
  std::vector<char> settled(n, 0);
  while (!queue.empty()) {
    auto [len, rule, sym] = queue.top();
    queue.pop();
    if (settled[sym]) continue;
    settled[sym] = 1;
    a.shortLen[sym] = int(len);
    a.shortRule[sym] = rule;
    for (int r : usedIn[sym]) {
      sum[r] = std::min<long>(sum[r] + len, INT_MAX - 1);
      if (--left[r] == 0) queue.push({sum[r], r, a.rules[r]->lhs->index});
    }
  }
}

// note [contexts shortest in tokens]
// A context's prefix is the symbols that lead from state 0 to a state, and
// an example shows each as its shortest string of tokens; so the searches
// weigh a step over a symbol by the length of that string (at most
// WEIGHT_LIMIT, past which no example is shown anyway), and the shortest
// context is the one with the fewest tokens; of those, the one with the
// fewest symbols (each weighs one more, in units of a token's sixteenth).
// The searches' estimate, each state's distance from state 0, is measured
// in the same weights (Dijkstra along the gotos), so it stays consistent.
constexpr int WEIGHT_LIMIT = 1000;
constexpr int PER_TOKEN = 16;

void FindWeights(Automaton& a) {
  a.weight.assign(a.symbols.size(), 1);
  for (size_t s = 0; s < a.symbols.size(); s++)
    if (a.symbols[s]) a.weight[s] = 1 + PER_TOKEN * std::clamp(a.shortLen[s], 0, WEIGHT_LIMIT);
}

// Distances from state 0 along gotos, in tokens.
void FindDistances(Automaton& a) {
  if (a.states.empty()) return;
  using Entry = std::pair<int, int>;  // (distance, state)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  queue.push({0, 0});
  while (!queue.empty()) {
    auto [d, p] = queue.top();
    queue.pop();
    if (a.states[p].dist >= 0) continue;
    a.states[p].dist = d;
    for (auto [sym, q] : a.states[p].gotos)
      if (a.states[q].dist < 0) queue.push({d + a.weight[sym], q});
  }
}

}  // namespace

namespace {

// The rules by number, every symbol a rule names (classes too), each
// class's representative and each nonterminal's rules in file order.
void CopyGrammar(Grammar* g, Automaton& a) {
  a.g = g;
  a.nTerminal = g->nTerminal;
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
}

std::string KernelKey(const std::vector<std::pair<int, int>>& k) {
  return std::string(reinterpret_cast<const char*>(k.data()), k.size() * sizeof(k[0]));
}

// The states' items: kernel items first, then the closure, each in list
// order. Returns each state's number by its sorted kernel (KernelKey).
std::unordered_map<std::string, int> CopyStates(Grammar* g, Automaton& a) {
  a.states.resize(g->nState);
  std::unordered_map<std::string, int> byKernel;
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
    byKernel[KernelKey(kernel)] = stp->statenum;
  }
  return byKernel;
}

// Per state: its items by (rule, dot) and by the symbol after the dot, and
// its gotos (the kernel each symbol after a dot leads to) with the
// predecessors they make.
void FindGotos(Automaton& a, const std::unordered_map<std::string, int>& byKernel) {
  std::vector<std::array<int, 3>> next;  // (symbol, rule, dot + 1)
  std::vector<std::pair<int, int>> kernel;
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
    for (size_t i = 0; i < next.size();) {
      size_t j = i;
      kernel.clear();
      for (; j < next.size() && next[j][0] == next[i][0]; j++) kernel.push_back({next[j][1], next[j][2]});
      auto found = byKernel.find(KernelKey(kernel));
      if (found != byKernel.end()) {
        xs.gotos.push_back({next[i][0], found->second});
        a.states[found->second].preds.push_back({p, next[i][0]});
      }
      i = j;
    }
  }
}

}  // namespace

Automaton Automaton_build(Grammar* g) {
  Automaton a;
  CopyGrammar(g, a);
  FindLeftCorners(a);
  FindShortest(a);
  FindGotos(a, CopyStates(g, a));
  FindWeights(a);
  FindDistances(a);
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
  Symbol* sp = a.symbols[sym];
  if (sp->type == NONTERMINAL) return sp->firstSet && LookaheadSet_has(sp->firstSet, t);
  return Automaton_matches(a, sym, t);
}

// INT_MIN sorts before every state number, so the search lands on the symbol's entry if there is
// one; otherwise the result is -1.
int Automaton_goto(const Automaton& a, int state, int sym) {
  const auto& gotos = a.states[state].gotos;
  auto it = std::lower_bound(gotos.begin(), gotos.end(), std::make_pair(a.canon[sym], INT_MIN));
  return it != gotos.end() && it->first == a.canon[sym] ? it->second : -1;
}

// Returns a half-open range of (symbol, item) pairs: the items of the same state whose dot stands
// before the left side of the given item's rule. The pointers lead into a.states and last only
// while that is unchanged.
std::pair<const std::pair<int, int>*, const std::pair<int, int>*> Automaton_parents(const Automaton& a, int state,
                                                                                   int item) {
  const XState& xs = a.states[state];
  int lhs = a.rules[xs.items[item].rule]->lhs->index;
  auto lo = std::lower_bound(xs.after.begin(), xs.after.end(), std::make_pair(lhs, INT_MIN));
  auto hi = std::lower_bound(lo, xs.after.end(), std::make_pair(lhs + 1, INT_MIN));
  return {xs.after.data() + (lo - xs.after.begin()), xs.after.data() + (hi - xs.after.begin())};
}

// Returns the position in the state's items, or -1 when the state lacks that rule and dot.
int Automaton_find(const Automaton& a, int state, int rule, int dot) {
  const auto& v = a.states[state].byItem;
  auto it = std::lower_bound(v.begin(), v.end(), std::array<int, 3>{rule, dot, INT_MIN});
  return it != v.end() && (*it)[0] == rule && (*it)[1] == dot ? (*it)[2] : -1;
}

// A compound is named by its members, as in A|B; one without members falls back on its own name.
std::string Automaton_name(const Automaton& a, int sym) {
  Symbol* sp = a.symbols[sym];
  if (sp->type != COMPOUND || sp->nSubsym == 0) return sp->name;
  std::string s = sp->subsym[0]->name;
  for (int i = 1; i < sp->nSubsym; i++) s += std::string("|") + sp->subsym[i]->name;
  return s;
}

}  // namespace vesk
