// The states where the parser finds syntax errors, each with a shortest
// input: a breadth-first search over the parser's stacks.
#include <deque>
#include <set>

#include "core/text_out.h"
#include "analysis/analysis.h"
#include "explain/explain.h"
#include "messages/messages.h"

namespace vesk {

// note [action index]
// The search looks up an action for every token it feeds and every reduce
// it makes, millions of times on a large grammar, and a state's actions are
// a list with the default reduce at its end: walked each time, they made
// the search the run's main cost. The index holds FinalAction's answer for
// every state and symbol: a state's list is walked once for its explicit
// actions (the first one the parser can take for each symbol, as
// FinalAction_on reads them), and each terminal without one is resolved
// through its fallbacks, the wildcard and the default reduce as
// FinalAction_forToken does.
//
// note [messages without compression]
// The messages file holds the inputs and messages of the parser with
// default reductions. Built with -c, the tables have none, and the parser
// finds an error in each state as soon as the token has no action there,
// where the compressed parser would first reduce by the state's default
// rule and find the error in another state, which one depending on the
// stack below. So no message of the file belongs to such a state, and
// reading the file against the tables of -c would key its inputs to
// states that other inputs share. Under -c the index therefore gives each
// state the default reduce that compression would choose for it
// (DefaultRule_of): the search, the check, the update and the listing all
// see the compressed parser's error states, the file's inputs key to them
// as in a build without -c, and the file fits both builds. The other
// states where the -c parser finds errors show the default message.
ActionIndex IndexActions(const Grammar* g) {
  ActionIndex ix;
  ix.width = g->nSymbol;
  ix.on.assign(size_t(g->nxState) * size_t(ix.width), nullptr);
  std::vector<const Action*> own(g->nSymbol + 1);
  std::vector<int> reduceCount;
  for (int s = 0; s < g->nxState; s++) {
    std::fill(own.begin(), own.end(), nullptr);
    const Rule* dflt = g->opts.noCompress ? DefaultRule_of(g, g->sorted[s], &reduceCount) : nullptr;
    for (const Action* ap = g->sorted[s]->ap; ap; ap = ap->next) {
      const int sym = ap->sp->index;
      const ActionType t = ap->type;
      const bool takes = t == SHIFT || t == SHIFTREDUCE || t == REDUCE || t == ACCEPT || t == ERROR;
      if (sym <= g->nSymbol && takes && !own[sym]) own[sym] = ap;
      // -c: a reduce by the default rule stands for it (note [messages
      // without compression]).
      if (dflt && t == REDUCE && ap->x.rp == dflt && !own[g->nSymbol]) own[g->nSymbol] = ap;
    }
    const Action** row = &ix.on[size_t(s) * size_t(ix.width)];
    for (int sym = 0; sym < g->nSymbol; sym++) {
      const Action* ap = own[sym];
      if (!ap && sym < g->nTerminal) {
        const Symbol* sp = g->symbols[sym];
        for (int n = 0; g->hasFallback && !ap && n < g->nTerminal && sp->fallback && sp->fallback != sp; n++) {
          sp = sp->fallback;
          ap = own[sp->index];
        }
        if (!ap && g->wildcard && sym != 0) ap = own[g->wildcard->index];
        if (!ap) ap = own[g->nSymbol];
      }
      row[sym] = ap && ap->type != ERROR ? ap : nullptr;
    }
  }
  return ix;
}

namespace {

enum StepKind { TAKEN, ACCEPTED, FAILED, OVERFLOWED };

struct Step {
  StepKind kind = TAKEN;
  int state = -1;  // FAILED: the state on top when the error was found
};

// Feeds terminal `tok` to `stack` (state numbers, bottom first) as the
// generated parser does: reduces, then the shift, or the accept, or the
// error. The stack is left as the parser leaves it after the shift, or as
// it is when the error is found. A grammar can make the parser reduce empty
// rules without end: a chain that grows the stack as far as the parser's
// expected() lets it is an overflow, as there.
Step feed(const Grammar* g, const ActionIndex& ix, std::vector<int>* stack, int tok) {
  const size_t limit = stack->size() + 64 * size_t(g->nxState) + 1024;
  for (;;) {
    if (stack->size() > limit) return {OVERFLOWED, -1};
    const Action* ap = ActionIndex_of(ix, stack->back(), tok);
    if (!ap) return {FAILED, stack->back()};
    if (ap->type == ACCEPT) return {ACCEPTED, -1};
    if (ap->type == SHIFT) {
      stack->push_back(ap->x.stp->statenum);
      return {TAKEN, -1};
    }
    const bool shifted = ap->type == SHIFTREDUCE;
    if (shifted) stack->push_back(-1);  // the place of the shifted token, reduced at once
    const Rule* rp = ap->x.rp;
    for (;;) {
      if (int(stack->size()) <= rp->nrhs) return {FAILED, stack->front()};  // cannot happen in sound tables
      stack->resize(stack->size() - rp->nrhs);
      const Action* go = ActionIndex_of(ix, stack->back(), rp->lhs->index);
      if (!go) return {FAILED, stack->back()};
      if (go->type == ACCEPT) return {ACCEPTED, -1};
      if (go->type == SHIFT) {
        stack->push_back(go->x.stp->statenum);
        break;
      }
      stack->push_back(-1);
      rp = go->x.rp;
    }
    if (shifted) return {TAKEN, -1};
  }
}

// Whether the parser, given the stack, would take `tok` without an error.
bool takes(const Grammar* g, const ActionIndex& ix, const std::vector<int>& stack, int tok) {
  std::vector<int> copy = stack;
  return feed(g, ix, &copy, tok).kind != FAILED;
}

bool is_input_terminal(const Grammar* g, int t) { return g->symbols[t] != g->errSym; }

std::vector<int> expected_at(const Grammar* g, const ActionIndex& ix, const std::vector<int>& stack) {
  std::vector<int> out;
  for (int x = 0; x < g->nTerminal; x++) {
    if (is_input_terminal(g, x) && takes(g, ix, stack, x)) out.push_back(x);
  }
  return out;
}

// A state where some terminal finds an error once the state is on top.
bool can_fail(const Grammar* g, const ActionIndex& ix, int state) {
  for (int t = 0; t < g->nTerminal; t++) {
    if (is_input_terminal(g, t) && !ActionIndex_of(ix, state, t)) return true;
  }
  return false;
}

// note [error state search]
// The state where the parser finds an error depends on the whole stack: a
// default reduce runs on any lookahead, so the error on a token is found
// in whatever state the reduces lead to. So the search runs the final
// actions themselves (the lookup the explanations check their verdicts
// with) over whole stacks, breadth first: the stacks after each input of
// length n are made from those after length n - 1, each new stack kept
// once, each terminal tried on each in code order; with the built-in
// lexer, the terminals it makes come first, so that an input names a
// token the lexer cannot make (a %wildcard) only where no other will do.
// The first input that finds an error in a state is a shortest one, and
// the first in that order among the shortest, so the listing is the same
// on every run. It stops
// once every state that can fail has been found, or at its budget of
// tokens fed (a state that only a goto enters may never see a bad token).
// Inputs with the error token are left out: the parser reports no error
// while it recovers.
// The stack entries the search keeps at most (about 64 MB with the set).
constexpr long kMaxKeptEntries = 8000000;

// The terminals in the order the searches try them: the error token left
// out, those in `typed` first (when it is given), each part in code order.
std::vector<int> token_order(const Grammar* g, const std::vector<char>& typed) {
  std::vector<int> order;
  for (int pass = 0; pass < 2; pass++)
    for (int t = 0; t < g->nTerminal; t++) {
      const bool first = typed.empty() || (size_t(t) < typed.size() && typed[t]);
      if (is_input_terminal(g, t) && first == (pass == 0)) order.push_back(t);
    }
  return order;
}

ErrorStates search_stacks(const Grammar* g, const ActionIndex& ix, const std::vector<int>& order, long budget) {
  ErrorStates out;
  int candidates = 0;
  for (int s = 0; s < g->nxState; s++) candidates += can_fail(g, ix, s) ? 1 : 0;
  struct Node {
    std::vector<int> stack;
    int parent = -1;
    int tok = 0;
  };
  std::vector<Node> nodes{{{0}, -1, 0}};
  std::set<std::vector<int>> seen{{0}};
  std::vector<char> found(g->nxState, 0);
  auto input_of = [&](int n, int last) {
    std::vector<int> in{last};
    for (; nodes[n].parent >= 0; n = nodes[n].parent) in.push_back(nodes[n].tok);
    return std::vector<int>(in.rbegin(), in.rend());
  };
  long fed = 0;
  // The stacks kept (each twice: as a node and in `seen`) count against the
  // budget too: a grammar whose empty rules grow the stack at every token
  // would otherwise fill memory long before the tokens run out.
  long kept = 1;
  for (size_t n = 0; n < nodes.size() && int(out.states.size()) < candidates; n++) {
    for (int t : order) {
      if (fed++ >= budget) {
        out.budgetHit = true;
        return out;
      }
      std::vector<int> stack = nodes[n].stack;
      Step st = feed(g, ix, &stack, t);
      if (st.kind == FAILED && !found[st.state]) {
        found[st.state] = 1;
        ErrorState e;
        e.state = st.state;
        e.input = input_of(int(n), t);
        e.expected = expected_at(g, ix, stack);  // as the parser is when it finds the error
        e.items = StateItems(g, st.state);
        out.states.push_back(std::move(e));
      } else if (st.kind == TAKEN && t != 0 && seen.insert(stack).second) {
        kept += static_cast<long>(stack.size());
        if (kept > kMaxKeptEntries) {
          out.budgetHit = true;
          return out;
        }
        nodes.push_back({std::move(stack), int(n), t});
      }
    }
  }
  return out;
}

// A shortest string of terminals for each nonterminal: the rule that gives
// the shortest, a class standing for its first member (found by repeating
// passes over the rules until nothing shortens). `known` is 0 for a
// nonterminal that derives no string of terminals, or none of at most
// YIELD_LIMIT: a shortest string can be exponentially long in the
// grammar's size (a0 ::= a1 a1. a1 ::= a2 a2. ...), and an input that long
// is no example anyone reads; the states only such inputs reach are left
// out, as those the search did not reach are.
constexpr size_t YIELD_LIMIT = 1000;

struct Yields {
  std::vector<std::vector<int>> of;  // by symbol index
  std::vector<char> known;
};

Yields shortest_yields(const Grammar* g) {
  Yields y;
  y.of.assign(g->nSymbol, {});
  y.known.assign(g->nSymbol, 0);
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule* rp = g->rule; rp; rp = rp->next) {
      std::vector<int> w;
      bool ok = true;
      for (int i = 0; i < rp->nrhs && ok; i++) {
        const Symbol* sp = rp->rhs[i];
        if (sp->type == COMPOUND) {
          w.push_back(sp->subsym[0]->index);
        } else if (sp->index < g->nTerminal) {
          w.push_back(sp->index);
        } else if (y.known[sp->index]) {
          w.insert(w.end(), y.of[sp->index].begin(), y.of[sp->index].end());
        } else {
          ok = false;
        }
      }
      const int lhs = rp->lhs->index;
      if (ok && w.size() <= YIELD_LIMIT && (!y.known[lhs] || w.size() < y.of[lhs].size())) {
        y.of[lhs] = w;
        y.known[lhs] = 1;
        changed = true;
      }
    }
  }
  return y;
}

// For each table state the terminals of a path from state 0 through the
// SHIFT actions (terminals and gotos, each goto standing for its symbol's
// shortest string) that is shortest in terminals: a Dijkstra search.
std::vector<std::vector<int>> state_paths(const Grammar* g, const Yields& y) {
  const int n = g->nxState;
  std::vector<long> dist(n, -1);
  std::vector<int> from(n, -1), via(n, -1);
  std::set<std::pair<long, int>> queue{{0, 0}};
  dist[0] = 0;
  while (!queue.empty()) {
    auto [d, s] = *queue.begin();
    queue.erase(queue.begin());
    for (const Action* ap = g->sorted[s]->ap; ap; ap = ap->next) {
      if (ap->type != SHIFT || ap->sp->index >= g->nSymbol || ap->sp == g->errSym) continue;
      const int sym = ap->sp->index;
      if (sym >= g->nTerminal && !y.known[sym]) continue;
      const long w = sym < g->nTerminal ? 1 : long(y.of[sym].size());
      const int t = ap->x.stp->statenum;
      if (t >= n || (dist[t] >= 0 && dist[t] <= d + w)) continue;
      if (dist[t] >= 0) queue.erase({dist[t], t});
      dist[t] = d + w;
      from[t] = s;
      via[t] = sym;
      queue.insert({dist[t], t});
    }
  }
  std::vector<std::vector<int>> paths(n);
  for (int s = 1; s < n; s++) {
    if (dist[s] < 0 || dist[s] > long(YIELD_LIMIT)) continue;
    std::vector<int> syms;
    for (int x = s; x != 0; x = from[x]) syms.push_back(via[x]);
    for (auto it = syms.rbegin(); it != syms.rend(); ++it) {
      if (*it < g->nTerminal) {
        paths[s].push_back(*it);
      } else {
        paths[s].insert(paths[s].end(), y.of[*it].begin(), y.of[*it].end());
      }
    }
  }
  return paths;
}

}  // namespace

// A search that stops at its budget leaves out the states whose shortest
// inputs are long. For those the second pass tries, for each state, the
// terminals of a shortest path of actions to it, each terminal after them:
// the parser need not follow that path (a default reduce or precedence can
// lead it elsewhere), so each input is run, and kept for the state where it
// finds its error when that state has none yet. Those inputs are short, not
// always shortest.
ErrorStates FindErrorStates(const Grammar* g, const std::vector<char>& typed, long budget) {
  const ActionIndex ix = IndexActions(g);
  const std::vector<int> order = token_order(g, typed);
  ErrorStates out = search_stacks(g, ix, order, budget);
  out.typed = typed;
  if (!out.budgetHit) return out;
  std::vector<char> found(g->nxState, 0);
  for (const ErrorState& e : out.states) found[e.state] = 1;
  const std::vector<std::vector<int>> paths = state_paths(g, shortest_yields(g));
  for (int s = 1; s < g->nxState; s++) {
    if (found[s] || !can_fail(g, ix, s) || paths[s].empty()) continue;
    std::vector<int> stack{0};
    bool taken = true;
    for (int t : paths[s]) taken = taken && feed(g, ix, &stack, t).kind == TAKEN;
    if (!taken) continue;
    for (int t : order) {
      std::vector<int> copy = stack;
      Step st = feed(g, ix, &copy, t);
      if (st.kind != FAILED || found[st.state]) continue;
      found[st.state] = 1;
      std::vector<int> input = paths[s];
      input.push_back(t);
      out.states.push_back({st.state, input, expected_at(g, ix, copy), StateItems(g, st.state)});
    }
  }
  return out;
}

std::vector<std::string> StateItems(const Grammar* g, int state) {
  std::vector<std::string> items;
  for (const Config* cfp = g->sorted[state]->bp; cfp; cfp = cfp->bp) {
    std::string item;
    put_rule_text(&item, cfp->rp, cfp->dot);
    items.push_back(item);
  }
  return items;
}

InputVerdict RunInput(const Grammar* g, const ActionIndex& ix, const std::vector<int>& input) {
  InputVerdict v;
  std::vector<int> stack{0};
  for (size_t i = 0; i < input.size(); i++) {
    Step st = feed(g, ix, &stack, input[i]);
    if (st.kind == FAILED) {
      if (i + 1 == input.size()) {
        v.errorAtEnd = true;
        v.state = st.state;
        v.expected = expected_at(g, ix, stack);
      } else {
        v.errorAt = int(i);
      }
      return v;
    }
    if (st.kind == ACCEPTED || st.kind == OVERFLOWED) {
      v.accepted = st.kind == ACCEPTED;
      v.overflowed = st.kind == OVERFLOWED;
      return v;
    }
  }
  return v;
}

}  // namespace vesk
