// Derivation trees: built from item chains, expanded by rules, printed, and
// turned into token sentences with the parser's order of reductions.
#include "explain/tree.h"

#include <algorithm>
#include <climits>
#include <queue>
#include <tuple>
#include <unordered_map>

namespace vesk {

namespace {

int NewNode(DerivationTree* tree, int sym) {
  DerivationNode n;
  n.sym = sym;
  tree->nodes.push_back(n);
  return int(tree->nodes.size()) - 1;
}

bool IsNonterminal(const Automaton& a, int sym) {
  return sym >= 0 && a.symbols[sym]->type == NONTERMINAL;
}

// For one terminal t: per nonterminal, the length of its shortest string
// that begins with t, and the rule and position that give it (only for
// the symbols that can begin with t).
struct StartsWith {
  std::unordered_map<int, long> len;
  std::unordered_map<int, std::pair<int, int>> how;  // (rule, position of the t-part)
  bool has(int sym) const { return len.count(sym) > 0; }
};

// note [strings that begin with t]
// Dijkstra's algorithm from t upwards through the left corners: a rule
// A ::= x X y with x nullable offers A the length of X's string plus the
// shortest strings of y; the first offer to leave the queue is A's (ties:
// the lower rule, then the earlier position). Only the symbols that can
// begin with t are visited, so a call costs what t reaches, not the grammar.
StartsWith FindStartsWith(const Automaton& a, int t) {
  StartsWith sw;
  using Entry = std::tuple<long, int, int, int>;  // (length, rule, position, symbol)
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  queue.push({1, -1, -1, t});
  for (int c : a.classesOf[t]) queue.push({1, -1, -1, c});
  while (!queue.empty()) {
    auto [len, rule, at, sym] = queue.top();
    queue.pop();
    if (sw.len.count(sym)) continue;
    sw.len[sym] = len;
    sw.how[sym] = {rule, at};
    for (auto [r, i] : a.leftCorners[sym]) {
      Rule* rp = a.rules[r];
      long rest = 0;
      for (int k = i + 1; k < rp->nrhs && rest != LONG_MAX; k++) {
        int l = a.shortLen[rp->rhs[k]->index];
        rest = l == INT_MAX ? LONG_MAX : rest + l;
      }
      if (rest != LONG_MAX && !sw.len.count(rp->lhs->index)) queue.push({len + rest, r, i, rp->lhs->index});
    }
  }
  return sw;
}

// note [sentences have a bound]
// A symbol's shortest string can be exponentially long in the grammar's
// size (a0 ::= a1 a1. a1 ::= a2 a2. ...), and so can the reductions of an
// empty one: 40 such rules ask for 2^40 tokens. A sentence is made of at
// most Tree_sentenceLimit tokens (more would not be read) and
// Tree_reductionLimit reductions (a chain of unit rules 20,000 deep is a
// real grammar's shape); past either it is cut off, the caller is told
// so, and the tokens are neither shown nor fed to the parser.

struct Expander {
  const Automaton& a;
  const StartsWith* sw;
  int t;
  std::vector<int>* tokens;
  std::vector<int>* reductions;
  std::vector<int>* consumedAt;  // per reduction: the tokens before it (when wanted)
  long tokenRoom = Tree_sentenceLimit;           // tokens still allowed
  long reductionRoom = Tree_reductionLimit;      // reductions still allowed
  bool cut = false;                              // the sentence went past its bound

  // Takes one token's (or reduction's) room; false once there is none.
  bool take(bool token = true) {
    if (!cut && --(token ? tokenRoom : reductionRoom) < 0) cut = true;
    return !cut;
  }

  void reduced(int rule) {
    if (!take(false)) return;
    reductions->push_back(rule);
    if (consumedAt) consumedAt->push_back(int(tokens->size()));
  }

  void shortest(int sym) {
    if (cut) return;
    if (!IsNonterminal(a, sym)) {
      if (take()) tokens->push_back(terminalOf(sym));
      return;
    }
    if (a.shortRule[sym] < 0) {  // derives no string (error, or no rules)
      if (take()) tokens->push_back(sym);
      return;
    }
    Rule* rp = a.rules[a.shortRule[sym]];
    for (int i = 0; i < rp->nrhs; i++) shortest(rp->rhs[i]->index);
    reduced(rp->iRule);
  }
  void startingWithT(int sym) {
    if (cut) return;
    if (!IsNonterminal(a, sym)) {
      if (take()) tokens->push_back(t);
      return;
    }
    auto [rule, at] = sw->how.at(sym);
    Rule* rp = a.rules[rule];
    for (int i = 0; i < rp->nrhs; i++) {
      int s = rp->rhs[i]->index;
      if (i == at)
        startingWithT(s);
      else
        shortest(s);  // before the t-part: nullable, so empty
    }
    reduced(rp->iRule);
  }
  int terminalOf(int sym) {
    Symbol* sp = a.symbols[sym];
    return sp->type == COMPOUND && sp->nSubsym > 0 ? sp->subsym[0]->index : sym;
  }
};

}  // namespace

std::vector<int> Tree_addChain(const Automaton& a, DerivationTree* tree, int at, const std::vector<ChainFrame>& frames) {
  std::vector<std::vector<int>> rests;
  int parent = at;
  for (size_t f = 0; f < frames.size(); f++) {
    Rule* rp = a.rules[frames[f].rule];
    int node;
    if (parent < 0) {
      node = NewNode(tree, rp->lhs->index);
      tree->root = node;
    } else {
      node = parent;
    }
    tree->nodes[node].rule = rp->iRule;
    bool inner = f + 1 == frames.size();
    std::vector<int> rest;
    int child = -1;
    for (int i = 0; i <= rp->nrhs; i++) {
      if (i == frames[f].dot) {
        if (inner) {
          int d = NewNode(tree, DOT_LEAF);
          tree->nodes[node].kids.push_back(d);
        } else if (i < rp->nrhs) {
          child = NewNode(tree, rp->rhs[i]->index);
          tree->nodes[node].kids.push_back(child);
          continue;
        }
      }
      if (i == rp->nrhs) break;
      int leaf = NewNode(tree, rp->rhs[i]->index);
      tree->nodes[node].kids.push_back(leaf);
      if (i >= frames[f].dot) rest.push_back(leaf);
    }
    rests.push_back(rest);
    parent = child;
  }
  std::vector<int> pending;
  for (size_t f = rests.size(); f-- > 0;) pending.insert(pending.end(), rests[f].begin(), rests[f].end());
  return pending;
}

std::vector<int> Tree_expand(DerivationTree* tree, int leaf, const Automaton& a, int rule) {
  Rule* rp = a.rules[rule];
  std::vector<int> kids;
  for (int i = 0; i < rp->nrhs; i++) kids.push_back(NewNode(tree, rp->rhs[i]->index));
  tree->nodes[leaf].rule = rule;
  tree->nodes[leaf].kids = kids;
  return kids;
}

std::vector<int> Tree_frontier(const DerivationTree& tree, int from) {
  std::vector<int> out;
  std::vector<int> stack{from < 0 ? tree.root : from};
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    const DerivationNode& node = tree.nodes[n];
    if (node.rule < 0 || node.vanish) {
      out.push_back(n);
      continue;
    }
    for (size_t k = node.kids.size(); k-- > 0;) stack.push_back(node.kids[k]);
  }
  return out;
}

namespace {
void TreeText(const Automaton& a, const DerivationTree& tree, int n, bool ascii, std::string* out) {
  const DerivationNode& node = tree.nodes[n];
  if (node.sym == DOT_LEAF) {
    *out += ascii ? "*" : "\u2022";
    return;
  }
  // A chain of single-child nodes shows its first and last names.
  int last = n;
  while (tree.nodes[last].rule >= 0 && !tree.nodes[last].vanish && tree.nodes[last].kids.size() == 1 &&
         tree.nodes[tree.nodes[last].kids[0]].rule >= 0 && !tree.nodes[tree.nodes[last].kids[0]].vanish)
    last = tree.nodes[last].kids[0];
  *out += Automaton_name(a, node.sym);
  if (last != n) *out += "~" + Automaton_name(a, tree.nodes[last].sym);
  const DerivationNode& shown = tree.nodes[last];
  if (shown.vanish) {
    *out += "[]";
    return;
  }
  if (shown.rule < 0) return;
  *out += "[";
  for (size_t k = 0; k < shown.kids.size(); k++) {
    if (k) *out += " ";
    TreeText(a, tree, shown.kids[k], ascii, out);
  }
  *out += "]";
}
}  // namespace

std::string Tree_text(const Automaton& a, const DerivationTree& tree, int from, bool ascii) {
  std::string out;
  TreeText(a, tree, from < 0 ? tree.root : from, ascii, &out);
  return out;
}

std::string Tree_frontierText(const Automaton& a, const DerivationTree& tree, int from, bool ascii) {
  std::string out;
  for (int n : Tree_frontier(tree, from)) {
    const DerivationNode& node = tree.nodes[n];
    if (node.vanish) continue;
    if (!out.empty()) out += " ";
    out += node.sym == DOT_LEAF ? (ascii ? "*" : "\u2022") : Automaton_name(a, node.sym);
  }
  return out;
}

std::vector<int> Tree_tokens(const Automaton& a, const DerivationTree& tree, int t, int* dotAt,
                             std::vector<int>* reductions, std::vector<int>* consumedAt, bool* cut) {
  std::vector<int> tokens;
  StartsWith sw;
  if (t >= 0) sw = FindStartsWith(a, t);
  Expander ex{a, &sw, t, &tokens, reductions, consumedAt};
  bool afterDot = false, tDone = t < 0;
  // Post-order walk: a node's reduction follows its children's.
  struct Visit {
    int node;
    size_t kid;
  };
  std::vector<Visit> stack{{tree.root, 0}};
  while (!stack.empty()) {
    Visit& v = stack.back();
    const DerivationNode& node = tree.nodes[v.node];
    if (node.sym == DOT_LEAF) {
      *dotAt = int(tokens.size());
      afterDot = true;
      stack.pop_back();
      continue;
    }
    if (node.rule < 0 || node.vanish) {
      if (node.vanish) {
        ex.shortest(node.sym);
      } else if (afterDot && !tDone && (IsNonterminal(a, node.sym) ? sw.has(node.sym)
                                                                    : Automaton_matches(a, node.sym, t))) {
        ex.startingWithT(node.sym);
        tDone = true;
      } else if (node.token >= 0) {
        if (ex.take()) tokens.push_back(node.token);
      } else {
        ex.shortest(node.sym);
      }
      stack.pop_back();
      continue;
    }
    if (v.kid < node.kids.size()) {
      int k = node.kids[v.kid++];
      stack.push_back({k, 0});
      continue;
    }
    ex.reduced(node.rule);
    stack.pop_back();
  }
  if (cut) *cut = ex.cut;
  return tokens;
}

}  // namespace vesk

namespace vesk {

DerivationTree Tree_graft(const DerivationTree& outer, int hole, const DerivationTree& sub) {
  if (hole < 0) return sub;
  DerivationTree t = outer;
  int base = int(t.nodes.size());
  for (DerivationNode n : sub.nodes) {
    for (int& k : n.kids) k += base;
    t.nodes.push_back(n);
  }
  t.nodes[hole] = t.nodes[base + sub.root];
  return t;
}

}  // namespace vesk

namespace vesk {

namespace {
// A chain of unit rules without code from `from` down to `to` (the parser
// takes their gotos directly), outermost first; empty when there is none
// or `from` is `to`.
std::vector<int> UnitChain(const Automaton& a, int from, int to) {
  std::vector<int> whence(a.symbols.size(), -2);  // the rule that reached a symbol
  std::vector<int> queue{from};
  whence[from] = -1;
  for (size_t q = 0; q < queue.size() && whence[to] == -2; q++)
    for (int r : a.rulesOf[queue[q]]) {
      Rule* rp = a.rules[r];
      if (rp->nrhs != 1 || !rp->noCode) continue;
      int next = rp->rhs[0]->index;
      if (whence[next] != -2) continue;
      whence[next] = r;
      queue.push_back(next);
    }
  std::vector<int> chain;
  if (whence[to] == -2) return {-1};
  for (int at = to; whence[at] >= 0; at = a.rules[whence[at]]->lhs->index) chain.push_back(whence[at]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}
}  // namespace

DerivationTree Tree_fromParse(const Automaton& a, const std::vector<int>& tokens, const std::vector<int>& reductions,
                    const std::vector<int>& consumedAt, int dotAt, bool* ok) {
  DerivationTree tree;
  *ok = false;
  std::vector<int> stack;  // nodes; the dot is a node on it until a reduction spans it
  size_t shifted = 0;
  bool dotPlaced = false;
  auto shiftTo = [&](size_t upTo) {
    for (; shifted < upTo; shifted++) {
      if (int(shifted) == dotAt && !dotPlaced) stack.push_back(NewNode(&tree, DOT_LEAF)), dotPlaced = true;
      stack.push_back(NewNode(&tree, tokens[shifted]));
    }
    if (int(shifted) == dotAt && !dotPlaced && shifted == tokens.size())
      stack.push_back(NewNode(&tree, DOT_LEAF)), dotPlaced = true;
  };
  for (size_t k = 0; k < reductions.size(); k++) {
    shiftTo(size_t(consumedAt[k]));
    Rule* rp = a.rules[reductions[k]];
    // The dot on top stays outside the node: it goes into the first node
    // that has symbols on both sides of it.
    int dotOnTop = -1;
    if (!stack.empty() && tree.nodes[stack.back()].sym == DOT_LEAF && rp->nrhs > 0) {
      dotOnTop = stack.back();
      stack.pop_back();
    }
    std::vector<int> kids;
    for (int need = rp->nrhs; need > 0;) {
      if (stack.empty()) return tree;
      int n = stack.back();
      stack.pop_back();
      kids.push_back(n);
      if (tree.nodes[n].sym != DOT_LEAF) need--;
    }
    std::reverse(kids.begin(), kids.end());
    int node = NewNode(&tree, rp->lhs->index);
    tree.nodes[node].rule = rp->iRule;
    for (int i = 0, at = 0; i < rp->nrhs; i++, at++) {
      while (tree.nodes[kids[at]].sym == DOT_LEAF) tree.nodes[node].kids.push_back(kids[at++]);
      int kid = kids[at];
      int want = rp->rhs[i]->index;
      DerivationNode& kn = tree.nodes[kid];
      if (kn.sym != want) {
        if (kn.rule < 0 && a.symbols[want]->type == COMPOUND && Automaton_matches(a, want, kn.sym)) {
          kn.token = kn.sym;
          kn.sym = want;
        } else {
          // A goto the parser took through unit rules without code.
          std::vector<int> chain = UnitChain(a, want, kn.sym);
          if (chain.empty() || chain[0] < 0) return tree;
          int top = -1, parent = -1;
          for (int r : chain) {
            int n = NewNode(&tree, a.rules[r]->lhs->index);
            tree.nodes[n].rule = r;
            if (parent >= 0) tree.nodes[parent].kids.push_back(n);
            if (top < 0) top = n;
            parent = n;
          }
          tree.nodes[parent].kids.push_back(kid);
          kid = top;
        }
      }
      tree.nodes[node].kids.push_back(kid);
    }
    stack.push_back(node);
    if (dotOnTop >= 0) stack.push_back(dotOnTop);
  }
  shiftTo(tokens.size());
  if (stack.size() == 2) {
    // The dot before or after everything: into the root.
    if (tree.nodes[stack[1]].sym == DOT_LEAF) {
      tree.nodes[stack[0]].kids.push_back(stack[1]);
      stack.pop_back();
    } else if (tree.nodes[stack[0]].sym == DOT_LEAF) {
      std::vector<int>& kids = tree.nodes[stack[1]].kids;
      kids.insert(kids.begin(), stack[0]);
      stack.erase(stack.begin());
    }
  }
  if (stack.size() != 1) return tree;
  tree.root = stack[0];
  *ok = tree.nodes[tree.root].rule >= 0;
  return tree;
}

bool Tree_same(const DerivationTree& t1, int n1, const DerivationTree& t2, int n2) {
  const DerivationNode& x = t1.nodes[n1];
  const DerivationNode& y = t2.nodes[n2];
  if (x.sym != y.sym || x.rule != y.rule || x.vanish != y.vanish) return false;
  std::vector<int> kx, ky;
  for (int k : x.kids)
    if (t1.nodes[k].sym != DOT_LEAF) kx.push_back(k);
  for (int k : y.kids)
    if (t2.nodes[k].sym != DOT_LEAF) ky.push_back(k);
  if (kx.size() != ky.size()) return false;
  for (size_t i = 0; i < kx.size(); i++)
    if (!Tree_same(t1, kx[i], t2, ky[i])) return false;
  return true;
}

namespace {
bool HoldsDot(const DerivationTree& t, int n) {
  if (t.nodes[n].sym == DOT_LEAF) return true;
  for (int k : t.nodes[n].kids)
    if (HoldsDot(t, k)) return true;
  return false;
}
}  // namespace

void Tree_part(const DerivationTree& t1, const DerivationTree& t2, int* n1, int* n2) {
  *n1 = t1.root, *n2 = t2.root;
  for (;;) {
    const DerivationNode& x = t1.nodes[*n1];
    const DerivationNode& y = t2.nodes[*n2];
    if (x.rule != y.rule || x.rule < 0) return;
    std::vector<int> kx, ky;
    for (int k : x.kids)
      if (t1.nodes[k].sym != DOT_LEAF) kx.push_back(k);
    for (int k : y.kids)
      if (t2.nodes[k].sym != DOT_LEAF) ky.push_back(k);
    int differ = -1;
    for (size_t i = 0; i < kx.size(); i++)
      if (!Tree_same(t1, kx[i], t2, ky[i])) {
        if (differ >= 0) return;
        differ = int(i);
      }
    if (differ < 0 || !HoldsDot(t1, kx[differ]) || !HoldsDot(t2, ky[differ])) return;
    *n1 = kx[differ], *n2 = ky[differ];
  }
}

}  // namespace vesk
