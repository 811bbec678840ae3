// Packing the states' action rows into the one action table of the parser
// file, largest rows first, and the rules that the tables still reduce by.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "codegen/acttab.h"
#include "codegen/codegen.h"
#include "core/support.h"

namespace vesk {

namespace {

// One action row to be packed: a state's terminal or nonterminal actions.
struct axset {
  State* stp = nullptr;
  int isTkn = 0;
  int nAction = 0;
  int iOrder = 0;
};

// Larger rows first; equal sizes in state order, terminal row first.
int axset_compare(const void* a, const void* b) {
  const axset* p1 = static_cast<const axset*>(a);
  const axset* p2 = static_cast<const axset*>(b);
  int c = p2->nAction - p1->nAction;
  if (c == 0) c = p1->iOrder - p2->iOrder;
  return c;
}

// note [row packing]
// Big rows are hardest to fit, so rows are packed largest first. Rows without
// actions are never placed; their states keep NO_OFFSET and the parser falls
// back to the state's default action for them.
}  // namespace

PackedTables PackTables(Grammar* g) {
  PackedTables pk;
  const int n = g->nxState;
  axset* ax = static_cast<axset*>(calloc(n > 0 ? 2 * n : 1, sizeof(axset)));
  if (!ax) out_of_memory("malloc failed\n");
  for (int i = 0; i < n; i++) {
    State* stp = g->sorted[i];
    ax[2 * i] = axset{stp, 1, stp->nTknAct, 2 * i};
    ax[2 * i + 1] = axset{stp, 0, stp->nNtAct, 2 * i + 1};
  }
  qsort(ax, 2 * n, sizeof(axset), axset_compare);
  pk.tab = acttab_alloc();
  for (int i = 0; i < 2 * n && ax[i].nAction > 0; i++) {
    State* stp = ax[i].stp;
    // note [non-associative errors]
    // A non-associative tie turns the shift into an ERROR and leaves the
    // reduce on the same lookahead. Both have action numbers, and in the
    // packed row the later pair would win; the error must, whatever the
    // order of the list, or the parser accepts "a == b == c".
    std::vector<const Symbol*> errorOn;
    for (Action* ap = stp->ap; ap; ap = ap->next)
      if (ap->type == ERROR) errorOn.push_back(ap->sp);
    for (Action* ap = stp->ap; ap; ap = ap->next) {
      int idx = ap->sp->index;
      bool wanted = ax[i].isTkn ? idx < g->nTerminal : idx >= g->nTerminal && idx != g->nSymbol;
      if (!wanted) continue;
      if (ap->type != ERROR && std::find(errorOn.begin(), errorOn.end(), ap->sp) != errorOn.end())
        continue;
      int action = compute_action(g, ap);
      if (action >= 0) acttab_action(pk.tab, idx, action);
    }
    int ofst = acttab_insert(pk.tab);
    if (ax[i].isTkn) {
      stp->iTknOfst = ofst;
      if (ofst < pk.mnTknOfst) pk.mnTknOfst = ofst;
      if (ofst > pk.mxTknOfst) pk.mxTknOfst = ofst;
    } else {
      stp->iNtOfst = ofst;
      if (ofst < pk.mnNtOfst) pk.mnNtOfst = ofst;
      if (ofst > pk.mxNtOfst) pk.mxNtOfst = ofst;
    }
  }
  free(ax);

  // Mark the rules that some state of the tables still reduces by.
  for (Rule* rp = g->rule; rp; rp = rp->next) rp->doesReduce = 0;
  for (int i = 0; i < n; i++) {
    for (Action* ap = g->sorted[i]->ap; ap; ap = ap->next) {
      if (ap->type == REDUCE || ap->type == SHIFTREDUCE) ap->x.rp->doesReduce = 1;
    }
  }
  g->nActionTab = pk.tab->nAction;
  return pk;
}

}  // namespace vesk
