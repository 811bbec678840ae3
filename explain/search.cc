// The context searches (one chain, two chains in step) and the bounded
// search for an input with two trees.
#include "explain/search.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <deque>
#include <queue>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vesk {

// note [joint context search]
// A node stands in one state p and holds one item per chain, each with a
// mark saying whether it still needs the token from above. A chain at a
// closure item climbs to an item of the same state that has the item's
// left-hand side after its dot: a chain that needs the token may do so only
// when the rest after that symbol can begin with the token (it is met) or
// derives the empty string (it still needs it). When every chain stands at a
// kernel item, they step back together over the state's accessing symbol to
// one predecessor: that joint step is what makes the prefix one for both.
// The search is A* over the tokens of the symbols stepped back (note
// [contexts shortest in tokens]), with the state's distance from state 0
// as its (consistent) estimate. It ends
// in state 0 when every chain stands at a start rule and needs nothing, or
// needs the end of input. Each chain then reads, from the start rule down,
// as a derivation whose LR(1) item for the prefix carries the token; with
// two chains both items stand in the one LR(1) state of that prefix.

namespace {

enum Move : uint8_t { INIT, CLIMB1, CLIMB2, UNSHIFT, CLIMBS, MERGE };

struct Node {
  int state = 0;
  int i1 = 0, i2 = 0;
  int f1 = 0, f2 = 0;  // forms (only when unifying)
  uint8_t n1 = 0, n2 = 0;
  uint8_t nb1 = 0, nb2 = 0;      // MERGE: each chain's need before its last climb
  int path1 = -1, path2 = -1;    // CLIMBS, MERGE: the items each chain climbed through
  Move move = INIT;
  int sym = -1;  // the symbol stepped back over
  int parent = -1;
  int cost = 0;
};

struct NodeKey {
  int state, i1, i2, f1, f2;
  uint8_t n1, n2, fresh;
  bool operator==(const NodeKey& o) const {
    return state == o.state && i1 == o.i1 && i2 == o.i2 && f1 == o.f1 && f2 == o.f2 && n1 == o.n1 &&
           n2 == o.n2 && fresh == o.fresh;
  }
};
struct NodeKeyHash {
  size_t operator()(const NodeKey& k) const {
    uint64_t h = uint64_t(k.state) * 0x9E3779B97F4A7C15ULL;
    h ^= (uint64_t(k.i1) << 32 | uint32_t(k.i2)) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    h ^= (uint64_t(k.f1) << 32 | uint32_t(k.f2)) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
    return size_t(h ^ (k.n1 << 1) ^ k.n2 ^ (k.fresh << 2));
  }
};

// Hash-consed symbol strings: equal forms share one number.
struct FormPool {
  std::vector<std::vector<int>> forms{{}};
  std::unordered_map<std::string, int> ids{{std::string(), 0}};
  int intern(const std::vector<int>& f) {
    std::string key(reinterpret_cast<const char*>(f.data()), f.size() * sizeof(int));
    auto [it, added] = ids.emplace(key, int(forms.size()));
    if (added) forms.push_back(f);
    return it->second;
  }
};

constexpr int MAX_FORM = 40;
constexpr int CLIMB_FORMS = 2;  // note [climbs through recursion]

const XItem& ItemOf(const Automaton& a, int state, int i) { return a.states[state].items[i]; }
Rule* RuleOf(const Automaton& a, int state, int i) { return a.rules[ItemOf(a, state, i).rule]; }

// Whether a chain that needs the token (need) can climb to `parent`; sets
// the new need. The rest after the parent's nonterminal decides.
bool ClimbNeed(const Automaton& a, Rule* parent, int dot, int t, bool need, bool* after) {
  if (!need) {
    *after = false;
    return true;
  }
  for (int i = dot + 1; i < parent->nrhs; i++) {
    int s = parent->rhs[i]->index;
    if (Automaton_inFirst(a, s, t)) {
      *after = false;
      return true;
    }
    if (!a.nullable[s]) return false;
  }
  *after = true;
  return true;
}

bool AtStart(const Automaton& a, int state, int i, bool need, int t) {
  if (state != 0) return false;
  const XItem& it = ItemOf(a, state, i);
  return it.dot == 0 && a.rules[it.rule]->lhsStart && (!need || t == 0);
}

// Whether seq (from position `from`) can derive a string that begins with t.
bool CanStart(const Automaton& a, const std::vector<int>& seq, size_t from, int t) {
  for (size_t i = from; i < seq.size(); i++) {
    if (Automaton_inFirst(a, seq[i], t)) return true;
    if (!a.nullable[seq[i]]) return false;
  }
  return false;
}

bool AllNullable(const Automaton& a, const std::vector<int>& seq, size_t from) {
  for (size_t i = from; i < seq.size(); i++)
    if (!a.nullable[seq[i]]) return false;
  return true;
}

enum Mode { ONE, TWO, FORMS };

// The product search shared by all three modes (note [joint context search]).
struct ProductSearch {
  const Automaton& a;
  SearchStart start;
  Mode mode;
  std::vector<Node> nodes;
  std::unordered_map<NodeKey, int, NodeKeyHash> seen;  // key -> lowest cost queued (-1: done)
  std::priority_queue<std::tuple<int, int, int>, std::vector<std::tuple<int, int, int>>, std::greater<>> open;
  FormPool forms;
  int steps = 0;
  int made = 0;  // nodes made: what the budget counts
  long work = 0;  // nodes made and items climbed through: what the run's budget counts
  bool pruned = false;  // a bound of the search (form length, climbs per item) left something out
  int seq = 0;
  long cap = LONG_MAX;  // with forms: the most nodes made (the search's budget)

  // note [climb closures]
  // Without forms, what a chain does inside one state does not depend on
  // the other chain: from a closure item it climbs, through any number of
  // closure items, to a kernel item (or a start rule of state 0). So one
  // move takes it there at once, and one chain climbs before the other;
  // the nodes then hold only kernel items, and there are few of those per
  // state, where pairs of closure items would be many. Each climb closure is
  // a breadth-first search over (item, need) within the state, made once.
  struct Closure {
    std::vector<std::pair<int, uint8_t>> ends;          // kernel or start items reached
    std::unordered_map<int, int> from;                  // (item << 1 | need) -> whence, the same way
  };
  std::unordered_map<uint64_t, Closure> closures;

  bool climbable(int state, int i) const {
    const XItem& it = ItemOf(a, state, i);
    return it.dot == 0 && !(state == 0 && a.rules[it.rule]->lhsStart);
  }

  const Closure& closure(int state, int i, bool need) {
    uint64_t key = uint64_t(state) << 32 | uint32_t(i) << 1 | uint32_t(need);
    auto found = closures.find(key);
    if (found != closures.end()) return found->second;
    Closure& c = closures[key];
    std::vector<std::pair<int, bool>> queue{{i, need}};
    c.from[i << 1 | need] = -1;
    for (size_t q = 0; q < queue.size(); q++) {
      auto [x, nx] = queue[q];
      work++;
      auto [first, last] = Automaton_parents(a, state, x);
      work += last - first;
      for (auto at = first; at != last; at++) {
        int j = at->second;
        bool nj;
        if (!ClimbNeed(a, RuleOf(a, state, j), ItemOf(a, state, j).dot, start.token, nx, &nj)) continue;
        if (!c.from.emplace(j << 1 | nj, x << 1 | nx).second) continue;
        if (climbable(state, j))
          queue.push_back({j, nj});
        else
          c.ends.push_back({j, nj});
      }
    }
    return c;
  }

  // The items a closure climbed through from (i, need) to (j, nj), j last.
  std::vector<int> climbPath(int state, int i, bool need, int j, bool nj) {
    const Closure& c = closure(state, i, need);
    std::vector<int> path;
    for (int at = j << 1 | nj; at != (i << 1 | int(need)); at = c.from.at(at)) path.push_back(at >> 1);
    std::reverse(path.begin(), path.end());
    return path;
  }

  ProductSearch(const Automaton& au, const SearchStart& s, Mode m) : a(au), start(s), mode(m) {
    Node n;
    n.state = s.state;
    n.i1 = s.item1;
    n.i2 = mode == ONE ? 0 : s.item2;
    n.n1 = s.need1;
    n.n2 = mode == ONE ? 0 : s.need2;
    if (mode == FORMS) {
      n.f1 = forms.intern(restOf(s.state, s.item1));
      n.f2 = forms.intern(restOf(s.state, s.item2));
    }
    add(n);
  }

  std::vector<int> restOf(int state, int i) {
    Rule* rp = RuleOf(a, state, i);
    std::vector<int> r;
    for (int k = ItemOf(a, state, i).dot; k < rp->nrhs; k++) r.push_back(rp->rhs[k]->index);
    return r;
  }

  // Two forms that begin with different terminals before either reaches a
  // nonterminal can never derive one string, nor can they once longer.
  bool dead(int f1, int f2) const {
    const std::vector<int>& x = forms.forms[f1];
    const std::vector<int>& y = forms.forms[f2];
    for (size_t i = 0; i < x.size() && i < y.size(); i++) {
      if (a.symbols[x[i]]->type == NONTERMINAL || a.symbols[y[i]]->type == NONTERMINAL) return false;
      if (Automaton_commonToken(a, x[i], y[i]) < 0) return true;
    }
    return false;
  }

  // Queues a node unless one with its key and no higher cost was queued.
  // With forms, no node is made past `cap`: next() pops none once that
  // many are made, and one expansion, pairing each chain's climbs with the
  // other's, could otherwise make millions at once.
  void add(const Node& n) {
    if (mode == FORMS && dead(n.f1, n.f2)) return;
    if (mode == FORMS && made >= cap) {
      pruned = true;
      return;
    }
    NodeKey key{n.state, n.i1, n.i2, n.f1, n.f2, n.n1, n.n2, keyFresh(n)};
    auto [it, added] = seen.emplace(key, n.cost);
    if (!added) {
      if (it->second <= n.cost) return;
      it->second = n.cost;
    }
    nodes.push_back(n);
    made++;
    work++;
    open.push({n.cost + a.states[n.state].dist, seq++, int(nodes.size()) - 1});
  }

  bool isGoal(const Node& n) const {
    return AtStart(a, n.state, n.i1, n.n1, start.token) &&
           (mode == ONE || AtStart(a, n.state, n.i2, n.n2, start.token));
  }
  // Two chains share a tree node when both climbed into one item at one
  // place (note [merges]).
  bool isMerge(const Node& n) const { return n.move == MERGE; }
  // Freshness matters only where merges are looked for.
  uint8_t keyFresh(const Node& n) const { return n.move == MERGE; }

  // Pops the next node, or -1 when none is left or the budget is spent.
  // A node whose key was queued again at a lower cost is passed over. With
  // a consistent estimate the first node popped for a key is a cheapest one.
  int next(int budget, bool* exhausted) {
    while (!open.empty()) {
      // The context searches count all their work; the unifying search
      // counts nodes, as its budgets were set in nodes.
      if ((mode == FORMS ? long(made) : work) >= budget) {
        *exhausted = true;
        return -1;
      }
      int id = std::get<2>(open.top());
      open.pop();
      const Node& n = nodes[id];
      auto it = seen.find(NodeKey{n.state, n.i1, n.i2, n.f1, n.f2, n.n1, n.n2, keyFresh(n)});
      if (it->second < n.cost) continue;
      it->second = -1;  // closed
      steps++;
      return id;
    }
    return -1;
  }

  std::vector<std::vector<int>> climbPaths;

  // One chain's climbs inside the state, with the forms they make: a
  // breadth-first search from (item, need); each entry's parent is the one
  // it climbed from.
  struct Entry {
    int item;
    bool need;
    int form;
    int parent;
  };
  std::vector<Entry> formClimbs(int state, int i, bool need, int f, bool climb) {
    std::vector<Entry> e{{i, need, f, -1}};
    if (!climb) return e;
    // note [climbs through recursion]
    // An item may be climbed into again with a longer form (a left-recursive
    // item adds its rest once per round), and the longer form can be the
    // one that unifies. Each (item, need) takes up to CLIMB_FORMS forms,
    // the shortest first as the search is breadth-first.
    std::unordered_map<int, int> formsAt{{i << 1 | int(need), 1}};
    std::unordered_set<uint64_t> seenHere{uint64_t(i << 1 | int(need)) << 32 | uint32_t(f)};
    for (size_t q = 0; q < e.size(); q++) {
      work++;
      if (q > 0 && !climbable(state, e[q].item)) continue;
      auto [first, last] = Automaton_parents(a, state, e[q].item);
      work += last - first;
      for (auto at = first; at != last; at++) {
        int j = at->second;
        Rule* prp = RuleOf(a, state, j);
        int pdot = ItemOf(a, state, j).dot;
        bool nj;
        if (!ClimbNeed(a, prp, pdot, start.token, e[q].need, &nj)) continue;
        int& count = formsAt[j << 1 | int(nj)];
        if (count >= CLIMB_FORMS) {
          pruned = true;
          continue;
        }
        std::vector<int> form = forms.forms[e[q].form];
        for (int r = pdot + 1; r < prp->nrhs; r++) form.push_back(prp->rhs[r]->index);
        if (form.size() > MAX_FORM) {
          pruned = true;
          continue;
        }
        int fj = forms.intern(form);
        if (!seenHere.insert(uint64_t(j << 1 | int(nj)) << 32 | uint32_t(fj)).second) continue;
        count++;
        e.push_back({j, nj, fj, int(q)});
      }
    }
    return e;
  }

  int storePath(const std::vector<Entry>& e, int q) {
    if (q <= 0) return -1;
    std::vector<int> items;
    for (; q > 0; q = e[q].parent) items.push_back(e[q].item);
    std::reverse(items.begin(), items.end());
    climbPaths.push_back(items);
    return int(climbPaths.size()) - 1;
  }

  // With forms: both chains climb in the state at once. Where both reach one
  // item, a merge node is made (note [merges]); the kernel items each
  // reaches pair up into the next nodes.
  void expandForms(int id) {
    Node n = nodes[id];
    bool c1 = climbable(n.state, n.i1), c2 = climbable(n.state, n.i2);
    std::vector<Entry> e1 = formClimbs(n.state, n.i1, n.n1, n.f1, c1);
    std::vector<Entry> e2 = formClimbs(n.state, n.i2, n.n2, n.f2, c2);
    std::unordered_map<int, int> at2;
    for (size_t q = 1; q < e2.size(); q++) at2.emplace(e2[q].item << 1 | int(e2[q].need), int(q));
    for (size_t q = 1; q < e1.size(); q++) {
      auto other = at2.find(e1[q].item << 1 | int(e1[q].need));
      if (other == at2.end()) continue;
      const Entry& y = e2[other->second];
      Node m = n;
      m.parent = id;
      m.move = MERGE;
      m.i1 = m.i2 = e1[q].item;
      m.n1 = m.n2 = e1[q].need;
      m.f1 = e1[q].form;
      m.f2 = y.form;
      m.nb1 = e1[e1[q].parent].need;
      m.nb2 = e2[y.parent].need;
      m.path1 = storePath(e1, int(q));
      m.path2 = storePath(e2, other->second);
      add(m);
    }
    std::vector<int> ends1, ends2;
    for (size_t q = 0; q < e1.size(); q++)
      if (q > 0 ? !climbable(n.state, e1[q].item) : !c1) ends1.push_back(int(q));
    for (size_t q = 0; q < e2.size(); q++)
      if (q > 0 ? !climbable(n.state, e2[q].item) : !c2) ends2.push_back(int(q));
    for (int q1 : ends1)
      for (int q2 : ends2) {
        if (q1 == 0 && q2 == 0) continue;
        Node m = n;
        m.parent = id;
        m.move = CLIMBS;
        m.i1 = e1[q1].item, m.n1 = e1[q1].need, m.f1 = e1[q1].form;
        m.i2 = e2[q2].item, m.n2 = e2[q2].need, m.f2 = e2[q2].form;
        m.path1 = storePath(e1, q1);
        m.path2 = storePath(e2, q2);
        add(m);
      }
  }

  void expand(int id) {
    Node n = nodes[id];
    if (mode == FORMS && (climbable(n.state, n.i1) || climbable(n.state, n.i2))) {
      expandForms(id);
      return;
    }
    if (mode != FORMS) {
      // One chain climbs at a time, all the way (note [climb closures]).
      for (int c = 0; c < (mode == ONE ? 1 : 2); c++) {
        int i = c == 0 ? n.i1 : n.i2;
        if (!climbable(n.state, i)) continue;
        const Closure& cl = closure(n.state, i, c == 0 ? n.n1 : n.n2);
        for (auto [j, nj] : cl.ends) {
          Node m = n;
          m.parent = id;
          m.move = c == 0 ? CLIMB1 : CLIMB2;
          (c == 0 ? m.i1 : m.i2) = j;
          (c == 0 ? m.n1 : m.n2) = nj;
          add(m);
        }
        return;
      }
    }
    if (ItemOf(a, n.state, n.i1).dot == 0) return;
    if (mode != ONE && ItemOf(a, n.state, n.i2).dot == 0) return;
    for (auto [pred, sym] : a.states[n.state].preds) {
      Node m = n;
      m.parent = id;
      m.move = UNSHIFT;
      m.sym = sym;
      m.state = pred;
      m.cost = n.cost + a.weight[sym];  // note [contexts shortest in tokens]
      const XItem& x1 = ItemOf(a, n.state, n.i1);
      m.i1 = Automaton_find(a, pred, x1.rule, x1.dot - 1);
      if (mode != ONE) {
        const XItem& x2 = ItemOf(a, n.state, n.i2);
        m.i2 = Automaton_find(a, pred, x2.rule, x2.dot - 1);
      }
      if (m.i1 < 0 || m.i2 < 0) continue;
      add(m);
    }
  }

  // The need of chain c just before its last climb into a merge node's item.
  bool needBeforeClimb(int id, int c) const { return c == 0 ? nodes[id].nb1 : nodes[id].nb2; }

  // The path from the start node to `id`, start first.
  std::vector<int> path(int id) const {
    std::vector<int> p;
    for (; id >= 0; id = nodes[id].parent) p.push_back(id);
    std::reverse(p.begin(), p.end());
    return p;
  }

  // The frames of chain c along the path, outermost first; `upTo` leaves out
  // the last climb of the chain (the shared item of a merge) when set.
  std::vector<ChainFrame> frames(const std::vector<int>& p, int c, bool dropLast) {
    std::vector<ChainFrame> f;
    const Node& first = nodes[p[0]];
    const XItem& x = ItemOf(a, first.state, c == 0 ? first.i1 : first.i2);
    f.push_back({x.rule, x.dot});
    for (size_t k = 1; k < p.size(); k++) {
      const Node& n = nodes[p[k]];
      std::vector<int> items;
      if (n.move == CLIMBS || n.move == MERGE) {
        int at = c == 0 ? n.path1 : n.path2;
        if (at >= 0) items = climbPaths[at];
      } else if (n.move == (c == 0 ? CLIMB1 : CLIMB2)) {
        const Node& before = nodes[n.parent];
        items = climbPath(n.state, c == 0 ? before.i1 : before.i2, c == 0 ? before.n1 : before.n2,
                          c == 0 ? n.i1 : n.i2, c == 0 ? n.n1 : n.n2);
      }
      for (int i : items) {
        const XItem& y = ItemOf(a, n.state, i);
        f.push_back({y.rule, y.dot});
      }
    }
    if (dropLast && f.size() > 1) f.pop_back();
    std::reverse(f.begin(), f.end());
    return f;
  }

  std::vector<int> prefix(const std::vector<int>& p) const {
    std::vector<int> syms;
    for (size_t k = p.size(); k-- > 1;)
      if (nodes[p[k]].move == UNSHIFT) syms.push_back(nodes[p[k]].sym);
    return syms;
  }
};

ItemContext RunContext(const Automaton& a, const SearchStart& s, int budget, Mode mode) {
  ProductSearch ps(a, s, mode);
  ItemContext cx;
  for (;;) {
    int id = ps.next(budget, &cx.exhausted);
    if (id < 0) break;
    if (ps.isGoal(ps.nodes[id])) {
      std::vector<int> p = ps.path(id);
      cx.found = true;
      cx.prefix = ps.prefix(p);
      cx.chain1 = ps.frames(p, 0, false);
      if (mode != ONE) cx.chain2 = ps.frames(p, 1, false);
      break;
    }
    ps.expand(id);
  }
  cx.steps = ps.made;
  cx.work = ps.work;
  return cx;
}

// note [merges]
// Two chains at one item of one state may still stand for different nodes:
// a chain that climbed into (r, 2) two states later and stepped back twice
// stands at (r, 0) as well, but its child is the rule's third symbol, not
// its first. The nodes are one only when both chains climbed into the item
// and neither has stepped back since: then each chain's child stands at
// the item's dot, and above it the two derivations can be one.

// note [unification]
// Two derivations part at a shared item: below it, each chain still has to
// derive its form (the rests of its items, innermost first) after the
// conflict point. A unification makes both derive one string: equal heads
// match (a leaf of both trees), and otherwise a nonterminal head is expanded
// by one of its rules or, when nullable, derives the empty string. A head
// that cannot begin with what the other side must begin with is never
// expanded; the token must be the first terminal that matches (or, when the
// token comes from above the shared item, no terminal may match at all).
// Cheapest first, one step per expansion; a budget of steps bounds it.

struct UOp {
  int side;  // 0 or 1
  int rule;  // -1: the head derives the empty string
};

struct UNode {
  std::vector<int> side[2];
  bool tSeen = false;
  int parent = -1;
  UOp op{0, -1};
  int cost = 0;
};

// Matches equal heads as far as allowed; false when the pair cannot unify.
// When `nodes` is given, the tree leaves move along with the symbols.
// `tokens` gets (leaf of tree 1, leaf of tree 2, token) for each pair of
// different terminals matched by one token.
bool Normalize(const Automaton& a, std::vector<int>* side, bool* tSeen, bool tRequired, int t,
               std::vector<int>* nodes, bool* done, std::vector<std::array<int, 3>>* tokens = nullptr) {
  size_t k = 0;
  *done = false;
  for (;;) {
    bool e0 = k >= side[0].size(), e1 = k >= side[1].size();
    if (e0 && e1) {
      *done = true;
      break;
    }
    if (e0 || e1) break;
    int s = side[0][k], s1 = side[1][k];
    if (a.symbols[s]->type != NONTERMINAL && a.symbols[s1]->type != NONTERMINAL) {
      // Two terminals match when one token stands for both (a class and
      // its member, or two classes that share one).
      int token = Automaton_commonToken(a, s, s1);
      if (token < 0 || !tRequired) return false;
      if (!*tSeen) {
        if (!Automaton_matches(a, s, t) || !Automaton_matches(a, s1, t)) return false;
        *tSeen = true;
        token = t;
      }
      if (nodes && s != s1) tokens->push_back({nodes[0][k], nodes[1][k], token});
    } else if (s != s1) {
      break;
    } else if (!*tSeen && !a.nullable[s]) {
      break;  // before the token only a nullable leaf can be shared
    }
    k++;
  }
  for (int c = 0; c < 2; c++) {
    side[c].erase(side[c].begin(), side[c].begin() + k);
    if (nodes) nodes[c].erase(nodes[c].begin(), nodes[c].begin() + k);
  }
  if (*done) return !tRequired || *tSeen;
  return true;
}

// A 64-bit digest of a pair of forms. Two different pairs that collide
// only cost the search one node, the same one on every run.
uint64_t UnifyKey(const UNode& n) {
  uint64_t h = n.tSeen ? 0x9E3779B97F4A7C15ULL : 0xC2B2AE3D27D4EB4FULL;
  for (int c = 0; c < 2; c++) {
    for (int x : n.side[c]) h = (h ^ uint32_t(x)) * 0x100000001B3ULL, h ^= h >> 29;
    h = (h ^ 0xFFFFFFFFULL) * 0x100000001B3ULL;
  }
  return h;
}

// note [what a step costs]
// The run's budget (ExplainOptions.runBudget) is counted in units of work
// that should each take about the same time, so that the budget bounds the
// time whatever kind of search spends it: a node of a product search or an
// item climbed through is one unit; a pair of forms made by a unification,
// which is hashed, copied and matched symbol by symbol, costs 8 units and
// one per symbol (measured: about 8 ns a unit either way, in a release
// build on the mutated Go grammar and on 90,000 operator conflicts).

// Searches for a unification of f1 and f2; the operations, or false.
bool Unify(const Automaton& a, const std::vector<int>& f1, const std::vector<int>& f2, bool tRequired,
           int t, int budget, int* steps, std::vector<UOp>* ops, bool* pruned, long* work) {
  std::deque<UNode> nodes;  // stable: a node is read while others are added
  std::unordered_set<uint64_t> seen;
  std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> open;
  auto push = [&](UNode n) {
    *work += 8 + long(n.side[0].size() + n.side[1].size());  // note [what a step costs]
    bool done;
    if (!Normalize(a, n.side, &n.tSeen, tRequired, t, nullptr, &done)) return -1;
    if (!done) {
      // What each side must begin with.
      for (int c = 0; c < 2; c++) {
        const std::vector<int>& me = n.side[c];
        const std::vector<int>& other = n.side[1 - c];
        if (me.empty()) {
          if (!AllNullable(a, other, 0)) return -1;
          continue;
        }
        if (!tRequired && !AllNullable(a, me, 0)) return -1;
        if (tRequired && !n.tSeen && !CanStart(a, me, 0, t)) return -1;
        if (!other.empty() && a.symbols[other[0]]->type == TERMINAL &&
            !CanStart(a, me, 0, other[0]) && !(a.symbols[me[0]]->type != NONTERMINAL && me[0] == other[0]))
          return -1;
      }
    }
    if (!seen.insert(UnifyKey(n)).second) return -1;
    nodes.push_back(std::move(n));
    int id = int(nodes.size()) - 1;
    open.push({nodes[id].cost, id});
    return done ? id : -2;
  };
  UNode root;
  root.side[0] = f1;
  root.side[1] = f2;
  int found = push(root);
  while (found < 0 && !open.empty() && *steps < budget) {
    int id = open.top().second;
    open.pop();
    (*steps)++;
    const UNode& cur = nodes[id];
    for (int c = 0; c < 2 && found < 0; c++) {
      const std::vector<int>& me = cur.side[c];
      const std::vector<int>& other = cur.side[1 - c];
      if (me.empty() || a.symbols[me[0]]->type != NONTERMINAL) continue;
      if (a.nullable[me[0]]) {
        UNode m;
        m.side[c].assign(me.begin() + 1, me.end());
        m.side[1 - c] = other;
        m.tSeen = cur.tSeen;
        m.parent = id;
        m.op = {c, -1};
        m.cost = cur.cost + 1;
        int r = push(std::move(m));
        if (r >= 0) found = r;
      }
      for (int rule : a.rulesOf[me[0]]) {
        if (found >= 0) break;
        Rule* rp = a.rules[rule];
        if (me.size() - 1 + rp->nrhs > MAX_FORM) {
          *pruned = true;
          continue;
        }
        UNode m;
        for (int i = 0; i < rp->nrhs; i++) m.side[c].push_back(rp->rhs[i]->index);
        m.side[c].insert(m.side[c].end(), me.begin() + 1, me.end());
        m.side[1 - c] = other;
        m.tSeen = cur.tSeen;
        m.parent = id;
        m.op = {c, rule};
        m.cost = cur.cost + 1;
        int r = push(std::move(m));
        if (r >= 0) found = r;
      }
    }
  }
  if (found < 0) {
    if (!open.empty()) *pruned = true;  // stopped at the budget
    return false;
  }
  for (int id = found; nodes[id].parent >= 0; id = nodes[id].parent) ops->push_back(nodes[id].op);
  std::reverse(ops->begin(), ops->end());
  return true;
}

// Applies the operations of a unification to the two trees.
void Replay(const Automaton& a, const std::vector<UOp>& ops, DerivationTree* trees[2], std::vector<int> leaves[2],
            bool tRequired, int t) {
  std::vector<int> side[2];
  for (int c = 0; c < 2; c++)
    for (int n : leaves[c]) side[c].push_back(trees[c]->nodes[n].sym);
  bool tSeen = false, done;
  std::vector<std::array<int, 3>> tokens;
  Normalize(a, side, &tSeen, tRequired, t, leaves, &done, &tokens);
  for (const UOp& op : ops) {
    int c = op.side;
    int leaf = leaves[c][0];
    side[c].erase(side[c].begin());
    leaves[c].erase(leaves[c].begin());
    if (op.rule < 0) {
      trees[c]->nodes[leaf].vanish = true;
    } else {
      std::vector<int> kids = Tree_expand(trees[c], leaf, a, op.rule);
      std::vector<int> syms;
      for (int k : kids) syms.push_back(trees[c]->nodes[k].sym);
      side[c].insert(side[c].begin(), syms.begin(), syms.end());
      leaves[c].insert(leaves[c].begin(), kids.begin(), kids.end());
    }
    Normalize(a, side, &tSeen, tRequired, t, leaves, &done, &tokens);
  }
  for (auto [leaf1, leaf2, token] : tokens) trees[0]->nodes[leaf1].token = trees[1]->nodes[leaf2].token = token;
}

}  // namespace

ItemContext FindJointContext(const Automaton& a, const SearchStart& s, int budget) {
  return RunContext(a, s, budget, TWO);
}

ItemContext FindOwnContext(const Automaton& a, const SearchStart& s, int budget) {
  return RunContext(a, s, budget, ONE);
}

namespace {
// The trees of a unification found at node `id`, with the context above
// them. `below`: the trees are rooted under the merged item (its own rest
// left out); else at the merged item, or at the start rules at a goal.
// `contextLeft`: the steps the context searches above merges may still
// spend; each one's steps are taken from it.
bool BuildAmbiguity(const Automaton& a, ProductSearch& ps, int id, const std::vector<UOp>& ops, bool merge,
                    bool below, bool tRequired, int* contextLeft, Ambiguity* amb) {
  const Node& n = ps.nodes[id];
  std::vector<int> p = ps.path(id);
  std::vector<int> leaves[2];
  leaves[0] = Tree_addChain(a, &amb->tree1, -1, ps.frames(p, 0, below));
  leaves[1] = Tree_addChain(a, &amb->tree2, -1, ps.frames(p, 1, below));
  DerivationTree* trees[2] = {&amb->tree1, &amb->tree2};
  Replay(a, ops, trees, leaves, tRequired, ps.start.token);
  if (merge) {
    // The shared context above the merged item (or above its rule's node).
    SearchStart up{n.state, ps.start.token, n.i1, 0, bool(n.n1), false};
    if (*contextLeft <= 0) return false;
    ItemContext cx = FindOwnContext(a, up, *contextLeft);
    *contextLeft -= cx.steps;
    if (!cx.found) return false;
    if (!below) cx.chain1.pop_back();
    if (!cx.chain1.empty()) {
      Tree_addChain(a, &amb->outer, -1, cx.chain1);
      // The innermost node holds a dot before the symbol the trees stand
      // for: that symbol's leaf becomes the hole.
      for (DerivationNode& node : amb->outer.nodes) {
        auto d = std::find_if(node.kids.begin(), node.kids.end(),
                              [&](int k) { return amb->outer.nodes[k].sym == DOT_LEAF; });
        if (d == node.kids.end()) continue;
        amb->hole = *(d + 1);
        node.kids.erase(d);
        break;
      }
    }
    amb->prefix = cx.prefix;
  }
  std::vector<int> stepped = ps.prefix(p);
  amb->prefix.insert(amb->prefix.end(), stepped.begin(), stepped.end());
  amb->found = true;
  return true;
}
}  // namespace

Ambiguity FindAmbiguity(const Automaton& a, const SearchStart& s, const UnifyBudget& budget) {
  Ambiguity amb;
  ProductSearch ps(a, s, FORMS);
  ps.cap = budget.outerSteps;
  int usteps = 0;
  long uwork = 0;  // pairs of forms made by the unifications
  int contextLeft = budget.context;
  while (!amb.found) {
    int id = ps.next(budget.outerSteps, &amb.exhausted);
    if (id < 0) break;
    const Node n = ps.nodes[id];
    bool merge = ps.isMerge(n);
    bool goal = !merge && ps.isGoal(n);
    if (!merge && !goal) {
      ps.expand(id);
      continue;
    }
    // At a merge, first below the shared item, then at it (one rule at the
    // root of both trees); at a goal, at the start rules.
    for (int level = merge ? 0 : 1; level < 2 && !amb.found; level++) {
      if (usteps >= budget.total) {
        amb.exhausted = true;
        break;
      }
      std::vector<int> f1 = ps.forms.forms[n.f1], f2 = ps.forms.forms[n.f2];
      bool tRequired = !n.n1;
      bool below = merge && level == 0;
      if (below) {
        // The shared item's own rest is the same for both. The token lies
        // below it when both chains had met their need before climbing
        // into it; when only one had, the two cannot agree there.
        int restLen = RuleOf(a, n.state, n.i1)->nrhs - ItemOf(a, n.state, n.i1).dot - 1;
        f1.resize(f1.size() - restLen);
        f2.resize(f2.size() - restLen);
        bool before1 = ps.needBeforeClimb(id, 0), before2 = ps.needBeforeClimb(id, 1);
        if (before1 != before2) continue;
        tRequired = !before1;
      }
      std::vector<UOp> ops;
      int limit = std::min(budget.total, usteps + budget.perMerge);
      if (!Unify(a, f1, f2, tRequired, s.token, limit, &usteps, &ops, &amb.pruned, &uwork)) continue;
      Ambiguity found;
      if (BuildAmbiguity(a, ps, id, ops, merge, below, tRequired, &contextLeft, &found)) amb = found;
      if (contextLeft <= 0 && !amb.found) amb.exhausted = amb.pruned = true;
    }
    if (amb.exhausted) break;
    if (!merge && !amb.found) ps.expand(id);
  }
  amb.pruned |= ps.pruned || amb.exhausted;
  amb.outerSteps = ps.made;
  amb.unifySteps = usteps;
  amb.contextSteps = budget.context - contextLeft;
  amb.steps = ps.made + usteps + (budget.context - contextLeft);
  amb.work = ps.work + uwork + (budget.context - contextLeft);
  return amb;
}

}  // namespace vesk
