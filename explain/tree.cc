// Derivation trees: built from item chains, expanded by rules, printed, and
// turned into token sentences with the parser's order of reductions.
#include "explain/tree.h"

#include <algorithm>
#include <climits>

namespace vesk {

namespace {

int newNode(Tree* tree, int sym) {
  TNode n;
  n.sym = sym;
  tree->nodes.push_back(n);
  return int(tree->nodes.size()) - 1;
}

bool isNonterminal(const Automaton& a, int sym) {
  return sym >= 0 && a.symbols[sym]->type == NONTERMINAL;
}

// For one terminal t: per nonterminal, the length of its shortest string
// that begins with t, and the rule and position that give it.
struct StartsWith {
  std::vector<long> len;
  std::vector<std::pair<int, int>> how;  // (rule, position of the t-part)
};

StartsWith findStartsWith(const Automaton& a, int t) {
  StartsWith sw;
  sw.len.assign(a.symbols.size(), LONG_MAX);
  sw.how.assign(a.symbols.size(), {-1, -1});
  for (bool changed = true; changed;) {
    changed = false;
    for (Rule* rp : a.rules) {
      long tail = 0;  // shortest length of rhs[i+1..]
      std::vector<long> tails(rp->nrhs + 1, 0);
      for (int i = rp->nrhs - 1; i >= 0; i--) {
        int l = a.shortLen[rp->rhs[i]->index];
        tail = (tail == LONG_MAX || l == INT_MAX) ? LONG_MAX : tail + l;
        tails[i] = tail;
      }
      for (int i = 0; i < rp->nrhs; i++) {
        int s = rp->rhs[i]->index;
        long head = isNonterminal(a, s) ? sw.len[s] : (Automaton_matches(a, s, t) ? 1 : LONG_MAX);
        long rest = tails[i + 1];
        if (head != LONG_MAX && rest != LONG_MAX && head + rest < sw.len[rp->lhs->index]) {
          sw.len[rp->lhs->index] = head + rest;
          sw.how[rp->lhs->index] = {rp->iRule, i};
          changed = true;
        }
        if (!a.nullable[s]) break;
      }
    }
  }
  return sw;
}

struct Expander {
  const Automaton& a;
  const StartsWith* sw;
  int t;
  std::vector<int>* tokens;
  std::vector<int>* reductions;
  std::vector<int>* consumedAt;  // per reduction: the tokens before it (when wanted)

  void reduced(int rule) {
    reductions->push_back(rule);
    if (consumedAt) consumedAt->push_back(int(tokens->size()));
  }

  void shortest(int sym) {
    if (!isNonterminal(a, sym)) {
      tokens->push_back(terminalOf(sym));
      return;
    }
    if (a.shortRule[sym] < 0) {  // derives no string (error, or no rules)
      tokens->push_back(sym);
      return;
    }
    Rule* rp = a.rules[a.shortRule[sym]];
    for (int i = 0; i < rp->nrhs; i++) shortest(rp->rhs[i]->index);
    reduced(rp->iRule);
  }
  void startingWithT(int sym) {
    if (!isNonterminal(a, sym)) {
      tokens->push_back(t);
      return;
    }
    auto [rule, at] = sw->how[sym];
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

std::vector<int> Tree_addChain(const Automaton& a, Tree* tree, int at, const std::vector<Frame>& frames) {
  std::vector<std::vector<int>> rests;
  int parent = at;
  for (size_t f = 0; f < frames.size(); f++) {
    Rule* rp = a.rules[frames[f].rule];
    int node;
    if (parent < 0) {
      node = newNode(tree, rp->lhs->index);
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
          int d = newNode(tree, DOT);
          tree->nodes[node].kids.push_back(d);
        } else if (i < rp->nrhs) {
          child = newNode(tree, rp->rhs[i]->index);
          tree->nodes[node].kids.push_back(child);
          continue;
        }
      }
      if (i == rp->nrhs) break;
      int leaf = newNode(tree, rp->rhs[i]->index);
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

std::vector<int> Tree_expand(Tree* tree, int leaf, const Automaton& a, int rule) {
  Rule* rp = a.rules[rule];
  std::vector<int> kids;
  for (int i = 0; i < rp->nrhs; i++) kids.push_back(newNode(tree, rp->rhs[i]->index));
  tree->nodes[leaf].rule = rule;
  tree->nodes[leaf].kids = kids;
  return kids;
}

std::vector<int> Tree_frontier(const Tree& tree, int from) {
  std::vector<int> out;
  std::vector<int> stack{from < 0 ? tree.root : from};
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    const TNode& node = tree.nodes[n];
    if (node.rule < 0 || node.vanish) {
      out.push_back(n);
      continue;
    }
    for (size_t k = node.kids.size(); k-- > 0;) stack.push_back(node.kids[k]);
  }
  return out;
}

namespace {
void treeText(const Automaton& a, const Tree& tree, int n, bool ascii, std::string* out) {
  const TNode& node = tree.nodes[n];
  if (node.sym == DOT) {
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
  const TNode& shown = tree.nodes[last];
  if (shown.vanish) {
    *out += "[]";
    return;
  }
  if (shown.rule < 0) return;
  *out += "[";
  for (size_t k = 0; k < shown.kids.size(); k++) {
    if (k) *out += " ";
    treeText(a, tree, shown.kids[k], ascii, out);
  }
  *out += "]";
}
}  // namespace

std::string Tree_text(const Automaton& a, const Tree& tree, int from, bool ascii) {
  std::string out;
  treeText(a, tree, from < 0 ? tree.root : from, ascii, &out);
  return out;
}

std::string Tree_frontierText(const Automaton& a, const Tree& tree, int from, bool ascii) {
  std::string out;
  for (int n : Tree_frontier(tree, from)) {
    const TNode& node = tree.nodes[n];
    if (node.vanish) continue;
    if (!out.empty()) out += " ";
    out += node.sym == DOT ? (ascii ? "*" : "\u2022") : Automaton_name(a, node.sym);
  }
  return out;
}

std::vector<int> Tree_tokens(const Automaton& a, const Tree& tree, int t, int* dotAt,
                             std::vector<int>* reductions, std::vector<int>* consumedAt) {
  std::vector<int> tokens;
  StartsWith sw;
  if (t >= 0) sw = findStartsWith(a, t);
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
    const TNode& node = tree.nodes[v.node];
    if (node.sym == DOT) {
      *dotAt = int(tokens.size());
      afterDot = true;
      stack.pop_back();
      continue;
    }
    if (node.rule < 0 || node.vanish) {
      if (node.vanish) {
        ex.shortest(node.sym);
      } else if (afterDot && !tDone && (isNonterminal(a, node.sym) ? sw.len[node.sym] != LONG_MAX
                                                                    : Automaton_matches(a, node.sym, t))) {
        ex.startingWithT(node.sym);
        tDone = true;
      } else if (node.token >= 0) {
        tokens.push_back(node.token);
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
  return tokens;
}

}  // namespace vesk

namespace vesk {

Tree Tree_graft(const Tree& outer, int hole, const Tree& sub) {
  if (hole < 0) return sub;
  Tree t = outer;
  int base = int(t.nodes.size());
  for (TNode n : sub.nodes) {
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
std::vector<int> unitChain(const Automaton& a, int from, int to) {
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

Tree Tree_fromParse(const Automaton& a, const std::vector<int>& tokens, const std::vector<int>& reductions,
                    const std::vector<int>& consumedAt, int dotAt, bool* ok) {
  Tree tree;
  *ok = false;
  std::vector<int> stack;  // nodes; the dot is a node on it until a reduction spans it
  size_t shifted = 0;
  bool dotPlaced = false;
  auto shiftTo = [&](size_t upTo) {
    for (; shifted < upTo; shifted++) {
      if (int(shifted) == dotAt && !dotPlaced) stack.push_back(newNode(&tree, DOT)), dotPlaced = true;
      stack.push_back(newNode(&tree, tokens[shifted]));
    }
    if (int(shifted) == dotAt && !dotPlaced && shifted == tokens.size())
      stack.push_back(newNode(&tree, DOT)), dotPlaced = true;
  };
  for (size_t k = 0; k < reductions.size(); k++) {
    shiftTo(size_t(consumedAt[k]));
    Rule* rp = a.rules[reductions[k]];
    // The dot on top stays outside the node: it goes into the first node
    // that has symbols on both sides of it.
    int dotOnTop = -1;
    if (!stack.empty() && tree.nodes[stack.back()].sym == DOT && rp->nrhs > 0) {
      dotOnTop = stack.back();
      stack.pop_back();
    }
    std::vector<int> kids;
    for (int need = rp->nrhs; need > 0;) {
      if (stack.empty()) return tree;
      int n = stack.back();
      stack.pop_back();
      kids.push_back(n);
      if (tree.nodes[n].sym != DOT) need--;
    }
    std::reverse(kids.begin(), kids.end());
    int node = newNode(&tree, rp->lhs->index);
    tree.nodes[node].rule = rp->iRule;
    for (int i = 0, at = 0; i < rp->nrhs; i++, at++) {
      while (tree.nodes[kids[at]].sym == DOT) tree.nodes[node].kids.push_back(kids[at++]);
      int kid = kids[at];
      int want = rp->rhs[i]->index;
      TNode& kn = tree.nodes[kid];
      if (kn.sym != want) {
        if (kn.rule < 0 && a.symbols[want]->type == COMPOUND && Automaton_matches(a, want, kn.sym)) {
          kn.token = kn.sym;
          kn.sym = want;
        } else {
          // A goto the parser took through unit rules without code.
          std::vector<int> chain = unitChain(a, want, kn.sym);
          if (chain.empty() || chain[0] < 0) return tree;
          int top = -1, parent = -1;
          for (int r : chain) {
            int n = newNode(&tree, a.rules[r]->lhs->index);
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
    if (tree.nodes[stack[1]].sym == DOT) {
      tree.nodes[stack[0]].kids.push_back(stack[1]);
      stack.pop_back();
    } else if (tree.nodes[stack[0]].sym == DOT) {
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

bool Tree_same(const Tree& t1, int n1, const Tree& t2, int n2) {
  const TNode& x = t1.nodes[n1];
  const TNode& y = t2.nodes[n2];
  if (x.sym != y.sym || x.rule != y.rule || x.vanish != y.vanish) return false;
  std::vector<int> kx, ky;
  for (int k : x.kids)
    if (t1.nodes[k].sym != DOT) kx.push_back(k);
  for (int k : y.kids)
    if (t2.nodes[k].sym != DOT) ky.push_back(k);
  if (kx.size() != ky.size()) return false;
  for (size_t i = 0; i < kx.size(); i++)
    if (!Tree_same(t1, kx[i], t2, ky[i])) return false;
  return true;
}

namespace {
bool holdsDot(const Tree& t, int n) {
  if (t.nodes[n].sym == DOT) return true;
  for (int k : t.nodes[n].kids)
    if (holdsDot(t, k)) return true;
  return false;
}
}  // namespace

void Tree_part(const Tree& t1, const Tree& t2, int* n1, int* n2) {
  *n1 = t1.root, *n2 = t2.root;
  for (;;) {
    const TNode& x = t1.nodes[*n1];
    const TNode& y = t2.nodes[*n2];
    if (x.rule != y.rule || x.rule < 0) return;
    std::vector<int> kx, ky;
    for (int k : x.kids)
      if (t1.nodes[k].sym != DOT) kx.push_back(k);
    for (int k : y.kids)
      if (t2.nodes[k].sym != DOT) ky.push_back(k);
    int differ = -1;
    for (size_t i = 0; i < kx.size(); i++)
      if (!Tree_same(t1, kx[i], t2, ky[i])) {
        if (differ >= 0) return;
        differ = int(i);
      }
    if (differ < 0 || !holdsDot(t1, kx[differ]) || !holdsDot(t2, ky[differ])) return;
    *n1 = kx[differ], *n2 = ky[differ];
  }
}

}  // namespace vesk
