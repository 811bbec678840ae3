#include "codegen/acttab.h"

#include <cstdio>
#include <cstdlib>

namespace vesk {

// note [action table packing]
// A parser finds the action of state s on lookahead t at aAction[ofst(s) + t]
// and trusts it only when that slot's lookahead is t. A row may therefore go
// anywhere its pairs land on empty slots, provided no slot already holding
// some lookahead t' sits at ofst + t' (a lookup for t' would accept it).
// Rows are first matched against placements already made (a state with the
// same row shares them, scanning from the top); otherwise the lowest index
// that fits is taken. The test for foreign entries also counts empty slots,
// whose lookahead -1 makes the slot at index i - mnLookahead - 1 rule out i;
// the tables depend on that, so it is kept.

namespace {

void* grow(void* old, size_t bytes) {
  void* p = realloc(old, bytes);
  if (!p) {
    fprintf(stderr, "malloc failed\n");
    exit(1);
  }
  return p;
}

}  // namespace

acttab* acttab_alloc() {
  acttab* p = static_cast<acttab*>(calloc(1, sizeof(acttab)));
  if (!p) {
    fprintf(stderr, "Unable to allocate memory for a new acttab.");
    exit(1);
  }
  *p = acttab{};
  return p;
}

void acttab_free(acttab* p) {
  if (!p) return;
  free(p->aAction);
  free(p->aLookahead);
  free(p);
}

void acttab_action(acttab* p, int lookahead, int action) {
  if (p->nLookahead >= p->nLookaheadAlloc) {
    p->nLookaheadAlloc += 25;
    p->aLookahead = static_cast<acttab_pair*>(
        grow(p->aLookahead, sizeof(acttab_pair) * p->nLookaheadAlloc));
  }
  if (p->nLookahead == 0) {
    p->mxLookahead = lookahead;
    p->mnLookahead = lookahead;
    p->mnAction = action;
  } else {
    if (p->mxLookahead < lookahead) p->mxLookahead = lookahead;
    if (p->mnLookahead > lookahead) {
      p->mnLookahead = lookahead;
      p->mnAction = action;
    }
  }
  p->aLookahead[p->nLookahead].lookahead = lookahead;
  p->aLookahead[p->nLookahead].action = action;
  p->nLookahead++;
}

int acttab_insert(acttab* p) {
  if (p->nAction + p->mxLookahead + 1 >= p->nActionAlloc) {
    int old = p->nActionAlloc;
    p->nActionAlloc = p->nAction + p->mxLookahead + 1 + p->nActionAlloc + 20;
    p->aAction = static_cast<acttab_pair*>(
        grow(p->aAction, sizeof(acttab_pair) * p->nActionAlloc));
    for (int i = old; i < p->nActionAlloc; i++) p->aAction[i] = acttab_pair{};
  }

  const acttab_pair* a = p->aAction;
  const acttab_pair* row = p->aLookahead;
  int i = -1;

  // Reuse an identical placement.
  for (int c = p->nAction - 1; c >= 0 && i < 0; c--) {
    if (a[c].lookahead != p->mnLookahead || a[c].action != p->mnAction) continue;
    bool same = true;
    for (int j = 0; j < p->nLookahead && same; j++) {
      int k = row[j].lookahead - p->mnLookahead + c;
      same = k >= 0 && k < p->nAction && a[k].lookahead == row[j].lookahead &&
             a[k].action == row[j].action;
    }
    if (!same) continue;
    int n = 0;
    for (int s = 0; s < p->nAction; s++) {
      if (a[s].lookahead < 0) continue;
      if (a[s].lookahead == s + p->mnLookahead - c) n++;
    }
    if (n == p->nLookahead) i = c;
  }

  // First fit.
  if (i < 0) {
    int c = 0;
    for (; c < p->nActionAlloc - p->mxLookahead; c++) {
      if (a[c].lookahead >= 0) continue;
      bool free_slots = true;
      for (int j = 0; j < p->nLookahead && free_slots; j++) {
        int k = row[j].lookahead - p->mnLookahead + c;
        free_slots = k >= 0 && a[k].lookahead < 0;
      }
      if (!free_slots) continue;
      bool foreign = false;
      for (int s = 0; s < p->nAction && !foreign; s++)
        foreign = a[s].lookahead == s + p->mnLookahead - c;
      if (!foreign) break;
    }
    i = c;
  }

  for (int j = 0; j < p->nLookahead; j++) {
    int k = row[j].lookahead - p->mnLookahead + i;
    p->aAction[k] = row[j];
    if (k >= p->nAction) p->nAction = k + 1;
  }
  p->nLookahead = 0;
  return i - p->mnLookahead;
}

}  // namespace vesk
