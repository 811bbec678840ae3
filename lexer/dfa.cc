// The lexer's automaton: an NFA from the patterns' trees, the DFA by subset
// construction over disjoint code-point ranges, then minimised.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/support.h"
#include "lexer/lexer.h"
#include "lexer/pattern.h"

namespace vesk {

namespace {

// An NFA edge: an empty set is an epsilon move.
struct NfaEdge {
  int to = 0;
  CodeSet set;
};

struct Nfa {
  std::vector<std::vector<NfaEdge>> out;
  std::vector<int> accept;  // the rule accepting in each state, or -1

  int add() {
    out.emplace_back();
    accept.push_back(-1);
    return static_cast<int>(out.size()) - 1;
  }
  void edge(int from, int to, CodeSet set = {}) { out[from].push_back({to, std::move(set)}); }

  // Adds the states of `r` between `from` and a new state, which it returns.
  int build(const Regex& r, int from) {
    switch (r.kind) {
      case Regex::SET: {
        int to = add();
        if (!r.set.empty()) edge(from, to, r.set);
        return to;
      }
      case Regex::CAT: {
        int at = from;
        for (const Regex& k : r.kids) at = build(k, at);
        if (r.kids.empty()) {
          int to = add();
          edge(at, to);
          return to;
        }
        return at;
      }
      case Regex::ALT: {
        int to = add();
        for (const Regex& k : r.kids) {
          int start = add();
          edge(from, start);
          edge(build(k, start), to);
        }
        return to;
      }
      case Regex::REPEAT: {
        const Regex& k = r.kids[0];
        int at = from;
        for (int n = 0; n < r.min; n++) at = build(k, at);
        int to = add();
        edge(at, to);
        if (r.max < 0) {
          // A loop: at -> body -> back to the loop's head.
          int head = add();
          edge(at, head);
          int end = build(k, head);
          edge(end, head);
          edge(head, to);
        } else {
          for (int n = r.min; n < r.max; n++) {
            at = build(k, at);
            edge(at, to);
          }
        }
        return to;
      }
    }
    return from;
  }
};

// The states reachable from `set` by epsilon moves, `set` included, sorted.
std::vector<int> closure(const Nfa& nfa, std::vector<int> set, std::vector<char>* mark) {
  std::vector<int> stack = set;
  for (int s : set) (*mark)[s] = 1;
  while (!stack.empty()) {
    int s = stack.back();
    stack.pop_back();
    for (const NfaEdge& e : nfa.out[s]) {
      if (!e.set.empty() || (*mark)[e.to]) continue;
      (*mark)[e.to] = 1;
      set.push_back(e.to);
      stack.push_back(e.to);
    }
  }
  for (int s : set) (*mark)[s] = 0;
  std::sort(set.begin(), set.end());
  return set;
}

// note [automaton limits]
// Counted repeats multiply (a pattern's NFA is as large as its text with
// every {m,n} written out), and the subset construction can be exponential
// in the NFA. Real token sets stay far below both limits; a block that
// passes one is refused with a message instead of taking the generator's
// time and memory without end.
constexpr long kMaxNfaStates = 200000;
constexpr size_t kMaxDfaStates = 50000;

// The number of NFA states `build` makes for `r`, at most kMaxNfaStates + 1.
long nfa_size(const Regex& r) {
  long n = 0;
  switch (r.kind) {
    case Regex::SET: return 1;
    case Regex::CAT:
      for (const Regex& k : r.kids) n = std::min(n + nfa_size(k), kMaxNfaStates + 1);
      return n + 1;
    case Regex::ALT:
      for (const Regex& k : r.kids) n = std::min(n + nfa_size(k) + 1, kMaxNfaStates + 1);
      return n + 1;
    case Regex::REPEAT: {
      const long k = nfa_size(r.kids[0]);
      const long copies = r.max < 0 ? r.min + 1 : std::max(r.max, 1);
      return std::min(k * copies + 2, kMaxNfaStates + 1);
    }
  }
  return 1;
}

}  // namespace

// note [lexer DFA]
// Every rule's pattern becomes an NFA fragment (Thompson's construction,
// counted repetitions copied) from its mode's start state to an accepting
// state that names the rule. The code points the edges read are cut into
// classes: the boundaries of all edge ranges split 0..10FFFF into disjoint
// intervals, and every edge reads a run of whole classes. The subset
// construction then runs over classes, not code points: a DFA state is a set
// of NFA states closed under epsilon moves, and its move on a class is the
// closure of the NFA states its members reach on that class. A DFA state
// accepts the rules whose accepting states it holds, ordered best first:
// higher declared priority, then declared earlier; longest match takes the
// last accepting state the input reaches, and its first rule (or, for
// several, the parse state's choice: note [lexer contexts]).
// Minimisation is Moore's partition refinement: states start apart by their
// accept lists, and a block splits while its states move to different
// blocks on some class. State 0 is the dead state, which every missing move
// reaches.
Dfa Dfa_build(Grammar* g, const std::vector<LexRule>& rules, int nModes) {
  Dfa dfa;
  Nfa nfa;
  std::vector<int> starts;
  for (int m = 0; m < nModes; m++) starts.push_back(nfa.add());
  for (size_t r = 0; r < rules.size(); r++) {
    const LexRule& rule = rules[r];
    Regex tree;
    std::string error;
    if (rule.literal) {
      tree = Regex_literal(rule.source);
    } else if (!Regex_parse(rule.source, &tree, &error)) {
      Diag_error(g, rule.line, "The pattern \"%s\" of %s cannot be read: %s.", rule.source.c_str(),
                 rule.sym ? rule.sym->name : "a skipped rule", error.c_str());
      continue;
    }
    if (Regex_nullable(tree)) {
      Diag_error(g, rule.line, "The pattern \"%s\" of %s matches the empty string.", rule.source.c_str(),
                 rule.sym ? rule.sym->name : "a skipped rule");
      continue;
    }
    if (static_cast<long>(nfa.out.size()) + nfa_size(tree) > kMaxNfaStates) {
      Diag_error(g, rule.line,
                 "The pattern \"%s\" of %s is too large for the lexer: its counted repeats make more "
                 "than %ld automaton states.",
                 rule.source.c_str(), rule.sym ? rule.sym->name : "a skipped rule", kMaxNfaStates);
      continue;
    }
    int start = nfa.add();
    nfa.edge(starts[rule.mode], start);
    int end = nfa.build(tree, start);
    nfa.accept[end] = static_cast<int>(r);
  }
  dfa.nfaStates = static_cast<int>(nfa.out.size());

  // The classes: intervals between consecutive boundaries.
  std::vector<uint32_t> bounds = {0, 0x110000};
  for (const auto& edges : nfa.out)
    for (const NfaEdge& e : edges)
      for (const CodeRange& r : e.set) {
        bounds.push_back(r.lo);
        bounds.push_back(r.hi + 1);
      }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  const int nClass = static_cast<int>(bounds.size()) - 1;
  auto class_of = [&bounds](uint32_t cp) {
    return static_cast<int>(std::upper_bound(bounds.begin(), bounds.end(), cp) - bounds.begin()) - 1;
  };
  // Each edge's classes, as [first, last] runs.
  std::vector<std::vector<std::vector<std::pair<int, int>>>> edgeClasses(nfa.out.size());
  for (size_t s = 0; s < nfa.out.size(); s++) {
    for (const NfaEdge& e : nfa.out[s]) {
      std::vector<std::pair<int, int>> runs;
      for (const CodeRange& r : e.set) runs.push_back({class_of(r.lo), class_of(r.hi)});
      edgeClasses[s].push_back(std::move(runs));
    }
  }

  // Subset construction; subset 0 is the empty (dead) set.
  std::vector<char> mark(nfa.out.size(), 0);
  std::map<std::vector<int>, int> ids;
  std::vector<std::vector<int>> subsets = {{}};
  std::vector<std::vector<int>> moves = {std::vector<int>(nClass, 0)};
  ids[{}] = 0;
  auto intern = [&](std::vector<int> set) {
    auto it = ids.find(set);
    if (it != ids.end()) return it->second;
    int id = static_cast<int>(subsets.size());
    ids.emplace(set, id);
    subsets.push_back(std::move(set));
    moves.emplace_back(nClass, 0);
    return id;
  };
  std::vector<int> subsetStart;
  for (int m = 0; m < nModes; m++) subsetStart.push_back(intern(closure(nfa, {starts[m]}, &mark)));
  std::vector<std::vector<int>> bucket(nClass);
  for (size_t d = 1; d < subsets.size(); d++) {
    if (subsets.size() > kMaxDfaStates) {
      Diag_error(g, rules.empty() ? 0 : rules[0].line,
                 "The %%lexer block's patterns make more than %zu automaton states: simplify them "
                 "(counted repeats inside repeats multiply).",
                 kMaxDfaStates);
      Dfa none;
      none.states.resize(1);
      none.start.assign(nModes, 0);
      none.nfaStates = dfa.nfaStates;
      return none;
    }
    for (auto& b : bucket) b.clear();
    for (int s : subsets[d]) {
      for (size_t k = 0; k < nfa.out[s].size(); k++) {
        for (auto [first, last] : edgeClasses[s][k])
          for (int c = first; c <= last; c++) bucket[c].push_back(nfa.out[s][k].to);
      }
    }
    for (int c = 0; c < nClass; c++) {
      if (bucket[c].empty()) continue;
      std::vector<int> set = bucket[c];
      std::sort(set.begin(), set.end());
      set.erase(std::unique(set.begin(), set.end()), set.end());
      int to = intern(closure(nfa, std::move(set), &mark));
      moves[d][c] = to;
    }
  }
  const int nSubset = static_cast<int>(subsets.size());
  dfa.subsetStates = nSubset - 1;
  auto better = [&rules](int a, int b) {
    if (rules[a].priority != rules[b].priority) return rules[a].priority > rules[b].priority;
    return a < b;
  };
  std::vector<std::vector<int>> accepts(nSubset);
  for (int d = 0; d < nSubset; d++) {
    for (int s : subsets[d])
      if (nfa.accept[s] >= 0) accepts[d].push_back(nfa.accept[s]);
    std::sort(accepts[d].begin(), accepts[d].end(), better);
  }

  // Moore's refinement; block 0 holds the dead state alone at first (no
  // other state is empty of moves and accepts... it may be joined below by
  // states that can never accept, which are dead too).
  std::vector<int> block(nSubset);
  {
    std::map<std::vector<int>, int> first;
    for (int d = 0; d < nSubset; d++) {
      auto it = first.try_emplace(accepts[d], static_cast<int>(first.size())).first;
      block[d] = it->second;
    }
  }
  for (;;) {
    std::map<std::vector<int>, int> sig;
    std::vector<int> next(nSubset);
    for (int d = 0; d < nSubset; d++) {
      std::vector<int> key;
      key.reserve(nClass + 1);
      key.push_back(block[d]);
      for (int c = 0; c < nClass; c++) key.push_back(block[moves[d][c]]);
      next[d] = sig.try_emplace(std::move(key), static_cast<int>(sig.size())).first->second;
    }
    bool stable = sig.size() == std::set<int>(block.begin(), block.end()).size();
    block = std::move(next);
    if (stable) break;
  }
  // Renumber: the dead state's block first, then in order of first use.
  std::vector<int> number(nSubset, -1);
  std::vector<int> rep;
  number[block[0]] = 0;
  rep.push_back(0);
  for (int d = 1; d < nSubset; d++) {
    if (number[block[d]] >= 0) continue;
    number[block[d]] = static_cast<int>(rep.size());
    rep.push_back(d);
  }
  dfa.states.resize(rep.size());
  for (size_t n = 1; n < rep.size(); n++) {
    int d = rep[n];
    DfaState& st = dfa.states[n];
    st.accepts = accepts[d];
    for (int c = 0; c < nClass; c++) {
      int to = number[block[moves[d][c]]];
      if (to == 0) continue;
      CodeRange r{bounds[c], bounds[c + 1] - 1};
      if (!st.moves.empty() && st.moves.back().to == to && st.moves.back().range.hi + 1 == r.lo) {
        st.moves.back().range.hi = r.hi;
      } else {
        st.moves.push_back({r, to});
      }
    }
  }
  for (int m = 0; m < nModes; m++) dfa.start.push_back(number[block[subsetStart[m]]]);
  return dfa;
}

}  // namespace vesk
