// A plain LR parser over the final actions, as the generated parser reads
// them (FinalAction_forToken).
#include "explain/simulate.h"

#include "analysis/analysis.h"
#include "explain/explain.h"

namespace vesk {

const Action* FinalAction(const Grammar* g, const State* stp, int sym) {
  const Action* ap = sym < g->nTerminal ? FinalAction_forToken(g, stp, sym) : FinalAction_on(stp, sym);
  return ap && ap->type != ERROR ? ap : nullptr;
}

SimResult Simulate(const Grammar* g, const std::vector<int>& tokens) {
  SimResult r;
  std::vector<int> stack{0};  // state numbers; -1 for a shift-reduce's place
  size_t pos = 0;
  long budget = 1000 + 1000L * long(tokens.size());
  while (budget-- > 0) {
    int tok = pos < tokens.size() ? tokens[pos] : 0;
    const Action* ap = stack.back() >= 0 ? FinalAction_forToken(g, g->sorted[stack.back()], tok) : nullptr;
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
    // Reduce, and go on reducing while the goto is a shift-reduce (the
    // budget counts these too: a cycle of them never ends).
    for (;;) {
      if (budget-- <= 0) return r;
      r.reductions.push_back(rp->iRule);
      r.consumedAt.push_back(r.consumed);
      if (int(stack.size()) <= rp->nrhs) return r;
      stack.resize(stack.size() - rp->nrhs);
      if (stack.back() < 0) return r;
      const Action* go = FinalAction_on(g->sorted[stack.back()], rp->lhs->index);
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
