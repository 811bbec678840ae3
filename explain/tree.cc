// Derivation trees: built from item chains, expanded by rules, printed, and
// turned into token sentences with the parser's order of reductions.
#include "explain/tree.h"

#include <climits>

namespace vesk {

namespace {

// Nodes are named by index, not pointer, because this push_back may move the whole vector. A TNode
// reference taken before the call must not be used after it.
int newNode(Tree* tree, int sym) {
  TNode n;
  n.sym = sym;
  tree->nodes.push_back(n);
  return int(tree->nodes.size()) - 1;
}

// The sign test comes first so that a negative number never indexes the symbol table.
bool isNonterminal(const Automaton& a, int sym) {
  return sym >= 0 && a.symbols[sym]->type == NONTERMINAL;
}

// For one terminal t: per nonterminal, the length of its shortest string
// that begins with t, and the rule and position that give it.
struct StartsWith {
  std::vector<long> len;
  std::vector<std::pair<int, int>> how;  // (rule, position of the t-part)
};

// Relaxes every rule until no length drops. A rule can begin with t at position i only if
// rhs[0..i-1] are all nullable; its length is then the t-part's plus the shortest of the rest. For
// A: B C D with B nullable, C matching t and D's shortest length 2, position 1 gives 1 + 2 = 3 and
// how = (rule, 1).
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
        // The unreachable marks are tested before adding, since LONG_MAX plus anything would
        // overflow.
        tail = (tail == LONG_MAX || l == INT_MAX) ? LONG_MAX : tail + l;
        tails[i] = tail;
      }
      for (int i = 0; i < rp->nrhs; i++) {
        int s = rp->rhs[i]->index;
        long head = isNonterminal(a, s) ? sw.len[s] : (Automaton_matches(a, s, t) ? 1 : LONG_MAX);
        long rest = tails[i + 1];
        // The strict < matters: an equal length never replaces an earlier choice, so following
        // `how` through unit rules cannot go round in a circle.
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
    // Recorded after the children, which gives the bottom-up order of an LR parser.
    reductions->push_back(rp->iRule);
  }
  // Needs a finite sw->len[sym] for a nonterminal; otherwise `how` is still (-1, -1) and would
  // index rules with -1. A matching terminal yields t itself, so a compound symbol gives t and not
  // its first member.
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
    reductions->push_back(rp->iRule);
  }
  int terminalOf(int sym) {
    Symbol* sp = a.symbols[sym];
    return sp->type == COMPOUND && sp->nSubsym > 0 ? sp->subsym[0]->index : sym;
  }
};

}  // namespace

// Each frame but the last has its dot before the symbol that the next frame expands; the last one
// gets the DOT node. With `at` negative the first frame makes a new root, else it expands the leaf
// `at`, whose kids must still be empty as children are appended. Returns the leaves after the dot.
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
    // Runs one past the last symbol so that a dot at the end of the rule still gets its node.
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
  // Innermost first is left to right in the input. Frames S: a . B c and B: d . e build S[a B[d •
  // e] c]; the rests are {c} and {e}, and pending is e, c.
  for (size_t f = rests.size(); f-- > 0;) pending.insert(pending.end(), rests[f].begin(), rests[f].end());
  return pending;
}

std::vector<int> Tree_expand(Tree* tree, int leaf, const Automaton& a, int rule) {
  Rule* rp = a.rules[rule];
  std::vector<int> kids;
  for (int i = 0; i < rp->nrhs; i++) kids.push_back(newNode(tree, rp->rhs[i]->index));
  // Set only after all the newNode calls, which may move the nodes. An empty rule leaves a node
  // with a rule and no kids, which drops out of the frontier.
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
    // Pushed in reverse so that the leftmost child is popped first. Vanished leaves stay in the
    // result, so callers that want only visible symbols must skip them.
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
  // Stops above a leaf, so the last rule's child is still shown: E over T over F over x prints as
  // E~F[x], without T.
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
    // Tests the text and not the position, so a skipped vanished leaf leaves no stray space.
    if (!out.empty()) out += " ";
    out += node.sym == DOT ? (ascii ? "*" : "\u2022") : Automaton_name(a, node.sym);
  }
  return out;
}

// With t >= 0, the first leaf after the dot that can begin with t is expanded to do so; all others
// get their shortest string. `reductions` is appended to, not cleared, and `dotAt` is written only
// if the walk meets a DOT node.
std::vector<int> Tree_tokens(const Automaton& a, const Tree& tree, int t, int* dotAt,
                             std::vector<int>* reductions) {
  std::vector<int> tokens;
  StartsWith sw;
  if (t >= 0) sw = findStartsWith(a, t);
  Expander ex{a, &sw, t, &tokens, reductions};
  // With t negative tDone starts true, which also keeps the empty `sw` tables from being read.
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
        // Expanded all the same, so that the reductions deriving the empty string are recorded in
        // their place.
        ex.shortest(node.sym);
      } else if (afterDot && !tDone && (isNonterminal(a, node.sym) ? sw.len[node.sym] != LONG_MAX
                                                                    : Automaton_matches(a, node.sym, t))) {
        ex.startingWithT(node.sym);
        tDone = true;
      } else {
        ex.shortest(node.sym);
      }
      stack.pop_back();
      continue;
    }
    if (v.kid < node.kids.size()) {
      // The index is read and advanced before the push, which may move the stack and leave `v`
      // dangling.
      int k = node.kids[v.kid++];
      stack.push_back({k, 0});
      continue;
    }
    reductions->push_back(node.rule);
    stack.pop_back();
  }
  return tokens;
}

}  // namespace vesk

namespace vesk {

// Appends sub's nodes with their kid indices shifted by outer's size: with 5 outer nodes, kid 2
// becomes 7. Sub's root is then copied over the hole, so the hole's parent needs no change and the
// root stays outer's. A negative hole means there is no context, and sub is the whole tree.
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
