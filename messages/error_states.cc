// The states where the parser finds syntax errors, each with a shortest
// input: a breadth-first search over the parser's stacks.
#include <deque>
#include <set>

#include "core/text_out.h"
#include "explain/explain.h"
#include "messages/messages.h"

namespace vesk {

namespace {

enum StepKind { TAKEN, ACCEPTED, FAILED };

struct Step {
  StepKind kind = TAKEN;
  int state = -1;  // FAILED: the state on top when the error was found
};

// Feeds terminal `tok` to `stack` (state numbers, bottom first) as the
// generated parser does: reduces, then the shift, or the accept, or the
// error. The stack is left as the parser would leave it after a shift.
Step feed(const Grammar* g, std::vector<int>* stack, int tok) {
  for (;;) {
    const Action* ap = FinalAction(g, g->sorted[stack->back()], tok);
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
      const Action* go = FinalAction(g, g->sorted[stack->back()], rp->lhs->index);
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
bool takes(const Grammar* g, const std::vector<int>& stack, int tok) {
  std::vector<int> copy = stack;
  return feed(g, &copy, tok).kind != FAILED;
}

bool is_input_terminal(const Grammar* g, int t) { return g->symbols[t] != g->errSym; }

std::vector<int> expected_at(const Grammar* g, const std::vector<int>& stack) {
  std::vector<int> out;
  for (int x = 0; x < g->nTerminal; x++) {
    if (is_input_terminal(g, x) && takes(g, stack, x)) out.push_back(x);
  }
  return out;
}

// A state where some terminal finds an error once the state is on top.
bool can_fail(const Grammar* g, int state) {
  for (int t = 0; t < g->nTerminal; t++) {
    if (is_input_terminal(g, t) && !FinalAction(g, g->sorted[state], t)) return true;
  }
  return false;
}

}  // namespace

// note [error state search]
// The state where the parser finds an error depends on the whole stack: a
// default reduce runs on any lookahead, so the error on a token is found
// in whatever state the reduces lead to. So the search runs the final
// actions themselves (the lookup the explanations check their verdicts
// with) over whole stacks, breadth first: the stacks after each input of
// length n are made from those after length n - 1, each new stack kept
// once, each terminal tried on each in code order. The first input that
// finds an error in a state is a shortest one, and the first in that order
// among the shortest, so the listing is the same on every run. It stops
// once every state that can fail has been found, or at its budget of
// tokens fed (a state that only a goto enters may never see a bad token).
// Inputs with the error token are left out: the parser reports no error
// while it recovers.
ErrorStates FindErrorStates(const Grammar* g, long budget) {
  ErrorStates out;
  int candidates = 0;
  for (int s = 0; s < g->nxState; s++) candidates += can_fail(g, s) ? 1 : 0;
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
  for (size_t n = 0; n < nodes.size() && int(out.states.size()) < candidates; n++) {
    for (int t = 0; t < g->nTerminal; t++) {
      if (!is_input_terminal(g, t)) continue;
      if (fed++ >= budget) {
        out.budgetHit = true;
        return out;
      }
      std::vector<int> stack = nodes[n].stack;
      Step st = feed(g, &stack, t);
      if (st.kind == FAILED && !found[st.state]) {
        found[st.state] = 1;
        ErrorState e;
        e.state = st.state;
        e.input = input_of(int(n), t);
        e.expected = expected_at(g, nodes[n].stack);
        e.items = StateItems(g, st.state);
        out.states.push_back(std::move(e));
      } else if (st.kind == TAKEN && t != 0 && seen.insert(stack).second) {
        nodes.push_back({std::move(stack), int(n), t});
      }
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

InputVerdict RunInput(const Grammar* g, const std::vector<int>& input) {
  InputVerdict v;
  std::vector<int> stack{0};
  for (size_t i = 0; i < input.size(); i++) {
    std::vector<int> before = stack;
    Step st = feed(g, &stack, input[i]);
    if (st.kind == FAILED) {
      if (i + 1 == input.size()) {
        v.errorAtEnd = true;
        v.state = st.state;
        v.expected = expected_at(g, before);
      } else {
        v.errorAt = int(i);
      }
      return v;
    }
    if (st.kind == ACCEPTED) {
      v.accepted = true;
      return v;
    }
  }
  return v;
}

}  // namespace vesk
