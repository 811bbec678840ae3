// A plain LR parser over the final actions: the explicit action on the
// token, then its fallbacks, the wildcard and the state's default reduce.
#include "explain/simulate.h"

#include "explain/explain.h"

namespace vesk {

namespace {

bool usable(ActionType t) {
  return t == SHIFT || t == SHIFTREDUCE || t == REDUCE || t == ACCEPT || t == ERROR;
}

const Action* actionOn(const State* stp, int sym) {
  for (const Action* ap = stp->ap; ap; ap = ap->next)
    if (ap->sp->index == sym && usable(ap->type)) return ap;
  return nullptr;
}

const Action* findAction(const Grammar* g, const State* stp, int tok) {
  if (const Action* ap = actionOn(stp, tok)) return ap;
  if (g->hasFallback) {
    const Symbol* sp = g->symbols[tok];
    for (int n = 0; n < g->nTerminal && sp->fallback && sp->fallback != sp; n++) {
      sp = sp->fallback;
      if (const Action* ap = actionOn(stp, sp->index)) return ap;
    }
  }
  if (g->wildcard && tok != 0)
    if (const Action* ap = actionOn(stp, g->wildcard->index)) return ap;
  return actionOn(stp, g->nSymbol);  // the default reduce, if any
}

}  // namespace

const Action* FinalAction(const Grammar* g, const State* stp, int sym) {
  const Action* ap = sym < g->nTerminal ? findAction(g, stp, sym) : actionOn(stp, sym);
  return ap && ap->type != ERROR ? ap : nullptr;
}

SimResult Simulate(const Grammar* g, const std::vector<int>& tokens) {
  SimResult r;
  std::vector<int> stack{0};  // state numbers; -1 for a shift-reduce's place
  size_t pos = 0;
  long budget = 1000 + 1000L * long(tokens.size());
  while (budget-- > 0) {
    int tok = pos < tokens.size() ? tokens[pos] : 0;
    const Action* ap = stack.back() >= 0 ? findAction(g, g->sorted[stack.back()], tok) : nullptr;
    if (!ap || ap->type == ERROR) return r;
    if (ap->type == ACCEPT) break;
    const Rule* rp = nullptr;
    if (ap->type == SHIFT) {
      stack.push_back(ap->x.stp->statenum);
      pos++;
      r.consumed++;
      continue;
    }
    if (ap->type == SHIFTREDUCE) {
      stack.push_back(-1);
      pos++;
      r.consumed++;
    }
    rp = ap->x.rp;
    // Reduce, and go on reducing while the goto is a shift-reduce.
    for (;;) {
      r.reductions.push_back(rp->iRule);
      if (int(stack.size()) <= rp->nrhs) return r;
      stack.resize(stack.size() - rp->nrhs);
      if (stack.back() < 0) return r;
      const Action* go = actionOn(g->sorted[stack.back()], rp->lhs->index);
      if (!go) return r;
      if (go->type == ACCEPT) {
        r.accepted = pos >= tokens.size();
        return r;
      }
      if (go->type == SHIFT) {
        stack.push_back(go->x.stp->statenum);
        break;
      }
      if (go->type != SHIFTREDUCE) return r;
      stack.push_back(-1);
      rp = go->x.rp;
    }
  }
  return r;
}

}  // namespace vesk
