// The action the generated parser takes, read from the finished tables:
// the explicit action, then the token's fallbacks, the wildcard and the
// state's default reduce, as the parser's own lookup does.
#include "analysis/analysis.h"

namespace vesk {

namespace {
bool usable(ActionType t) {
  return t == SHIFT || t == SHIFTREDUCE || t == REDUCE || t == ACCEPT || t == ERROR;
}
}  // namespace

const Action* FinalAction_on(const State* stp, int sym) {
  for (const Action* ap = stp->ap; ap; ap = ap->next)
    if (ap->sp->index == sym && usable(ap->type)) return ap;
  return nullptr;
}

const Action* FinalAction_forToken(const Grammar* g, const State* stp, int tok) {
  if (const Action* ap = FinalAction_on(stp, tok)) return ap;
  if (g->hasFallback) {
    const Symbol* sp = g->symbols[tok];
    for (int n = 0; n < g->nTerminal && sp->fallback && sp->fallback != sp; n++) {
      sp = sp->fallback;
      if (const Action* ap = FinalAction_on(stp, sp->index)) return ap;
    }
  }
  if (g->wildcard && tok != 0)
    if (const Action* ap = FinalAction_on(stp, g->wildcard->index)) return ap;
  return FinalAction_on(stp, g->nSymbol);  // the default reduce, if any
}

}  // namespace vesk
