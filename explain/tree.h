// Derivation trees of example inputs: built from item chains, printed one
// line each, and expanded to tokens for the parser and the checks.
#pragma once

#include <string>
#include <vector>

#include "explain/automaton.h"

namespace vesk {

/// The dot of a tree: a leaf that stands for the conflict point.
constexpr int DOT_LEAF = -1;

struct DerivationNode {
  int sym = DOT_LEAF;
  int rule = -1;        // iRule of an inner node; -1 for a leaf
  bool vanish = false;  // a nonterminal leaf shown deriving the empty string
  int token = -1;       // a terminal leaf: the token it stands for, when its class was matched with another
  std::vector<int> kids;
};

struct DerivationTree {
  std::vector<DerivationNode> nodes;
  int root = -1;
};

/// One rule instance of an item chain: the rule and its dot, where the next
/// frame's nonterminal stands (or, for the innermost frame, the item's dot).
struct ChainFrame {
  int rule = 0;
  int dot = 0;
};

/// The most tokens, and reductions, a sentence of Tree_tokens holds.
constexpr long Tree_sentenceLimit = 1000;
constexpr long Tree_reductionLimit = 1000000;

/// Builds the tree of `frames` (outermost first) below the node `at` of
/// `tree` (or as its root when `at` is -1); returns the leaves after the dot,
/// innermost first, which are the nodes a unification expands.
std::vector<int> Tree_addChain(const Automaton& a, DerivationTree* tree, int at, const std::vector<ChainFrame>& frames);
/// Expands leaf `leaf` by `rule` (its right-hand side as new leaves, which
/// are returned in order).
std::vector<int> Tree_expand(DerivationTree* tree, int leaf, const Automaton& a, int rule);
/// The leaves from left to right (DOT_LEAF included).
std::vector<int> Tree_frontier(const DerivationTree& tree, int from = -1);
/// "lhs[child child ...]" with "•" at the dot (or "*" when `ascii`).
std::string Tree_text(const Automaton& a, const DerivationTree& tree, int from = -1, bool ascii = false);
/// The symbols of the frontier joined by blanks, the dot included.
std::string Tree_frontierText(const Automaton& a, const DerivationTree& tree, int from = -1, bool ascii = false);

/// `outer` with its leaf `hole` replaced by the whole of `sub` (just `sub`
/// when hole is -1).
DerivationTree Tree_graft(const DerivationTree& outer, int hole, const DerivationTree& sub);

/// A whole sentence for the tree: every nonterminal leaf derived to its
/// shortest terminal string, except the first one after the dot, which
/// derives a string beginning with `t` when `t` is 0 or more (the t-part).
/// Returns the tokens (the dot's position in *dotAt) and, in *reductions,
/// the rules in the order an LR parser reduces them. A sentence past its
/// bound (note [sentences have a bound]) is cut off and *cut set.
std::vector<int> Tree_tokens(const Automaton& a, const DerivationTree& tree, int t, int* dotAt,
                             std::vector<int>* reductions, std::vector<int>* consumedAt = nullptr,
                             bool* cut = nullptr);

/// The tree of an LR parse of `tokens`: `reductions` in order, the k-th
/// after the first `consumedAt[k]` tokens, with the dot before
/// tokens[dotAt] in the lowest node that spans both sides of it. Unit
/// rules without code the parser skipped are put back. *ok is false when
/// the reductions do not make one tree.
DerivationTree Tree_fromParse(const Automaton& a, const std::vector<int>& tokens, const std::vector<int>& reductions,
                    const std::vector<int>& consumedAt, int dotAt, bool* ok);
/// Whether two subtrees are one derivation (the dots left out).
bool Tree_same(const DerivationTree& t1, int n1, const DerivationTree& t2, int n2);
/// Where two trees of one sentence part: the lowest pair of nodes, both
/// holding the dot, above which they are the same.
void Tree_part(const DerivationTree& t1, const DerivationTree& t2, int* n1, int* n2);

}  // namespace vesk
