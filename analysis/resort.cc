// The final state order and the action numbers of the generated tables.
#include <cstdlib>

#include "analysis/analysis.h"

namespace vesk {

// Larger counts sort first; the distinct state numbers break ties, since qsort is not stable.
int stateResortCompare(const void* a, const void* b) {
  const State* pA = *static_cast<State* const*>(a);
  const State* pB = *static_cast<State* const*>(b);
  int n = pB->nNtAct - pA->nNtAct;
  if (n == 0) {
    n = pB->nTknAct - pA->nTknAct;
    if (n == 0) n = pB->statenum - pA->statenum;
  }
  return n;
}

void ResortStates(Grammar* g, bool resort) {
  for (int i = 0; i < g->nState; i++) {
    State* stp = g->sorted[i];
    stp->nTknAct = stp->nNtAct = 0;
    // One past the last rule number: no default reduce. An ERROR default gives the same value
    // below.
    stp->iDfltReduce = g->nRule;
    stp->iTknOfst = NO_OFFSET;
    stp->iNtOfst = NO_OFFSET;
    for (Action* ap = stp->ap; ap; ap = ap->next) {
      int c = compute_action(g, ap);
      if (c < 0) continue;
      if (ap->sp->index < g->nTerminal)
        stp->nTknAct++;
      else if (ap->sp->index < g->nSymbol)
        stp->nNtAct++;
      else
        stp->iDfltReduce = c - g->nState - g->nRule;
    }
  }
  // State 0 keeps its place. Renumbering waits until the sort ends because the comparison reads
  // statenum.
  if (resort && g->nState > 1) {
    qsort(&g->sorted[1], g->nState - 1, sizeof(State*), stateResortCompare);
    for (int i = 0; i < g->nState; i++) g->sorted[i]->statenum = i;
  }
  // Cuts only the unbroken run of autoReduce states at the end, never state 0.
  g->nxState = g->nState;
  while (g->nxState > 1 && g->sorted[g->nxState - 1]->autoReduce) g->nxState--;
}

}  // namespace vesk
