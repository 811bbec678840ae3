// Table compression: default reduces and auto-reduce states, shifts into
// such states made shift-reduces, and gotos collapsed through unit rules.
#include <vector>

#include "analysis/actions.h"
#include "analysis/analysis.h"
#include "analysis/context.h"
#include "core/support.h"
#include "core/tables.h"

namespace vesk {

// note [default rule]
// The rule with the most REDUCE actions in the state becomes the default; of
// rules with equal counts, the one whose first REDUCE comes first wins. The
// count of a rule at its first REDUCE is its total count, and at any later
// REDUCE it is smaller, so one counting pass over the list followed by one
// pass that keeps the first rule to beat the best total gives that choice in
// linear time.
//
// note [unit-rule chains]
// A goto whose action became a shift-reduce by a unit rule without code takes
// over the action of the state's goto on that rule's left-hand side, and
// again while the result is such a shift-reduce. Two cases leave the action
// as it stands: the state has no other action on that left-hand side (a rule
// such as a ::= a whose own goto auto-reduces by it), and a rule already met
// on this action's chain (gotos of a cyclic grammar that would hand the same
// actions round for ever).

namespace {
bool is_unit_shiftreduce(Grammar* g, const Action* ap) {
  return ap->type == SHIFTREDUCE && ap->x.rp->noCode &&
         ap->x.rp->nrhs == 1 && ap->sp->index >= g->nTerminal;
}

}  // namespace

Rule* DefaultRule_of(const Grammar* g, const State* stp, std::vector<int>* reduceCount) {
  std::vector<int>& count = *reduceCount;
  // Counts are left at zero after each state.
  if (count.size() < (size_t)g->nRule) count.resize(g->nRule, 0);
  bool usesWildcard = false;
  for (const Action* ap = stp->ap; ap; ap = ap->next) {
    if (ap->type == SHIFT && ap->sp == g->wildcard) usesWildcard = true;
    if (ap->type == REDUCE) count[ap->x.rp->index]++;
  }
  Rule* best = nullptr;
  int nbest = 0;
  for (const Action* ap = stp->ap; ap; ap = ap->next) {
    if (ap->type != REDUCE) continue;
    Rule* rp = ap->x.rp;
    if (rp->lhsStart || rp == best) continue;
    if (count[rp->index] > nbest) {
      nbest = count[rp->index];
      best = rp;
    }
  }
  for (const Action* ap = stp->ap; ap; ap = ap->next)
    if (ap->type == REDUCE) count[ap->x.rp->index] = 0;
  return usesWildcard ? nullptr : best;
}

void choose_default(Grammar* g, State* stp) {
  Rule* best = DefaultRule_of(g, stp, &Analysis_of(g).compress.reduceCount);
  if (!best) return;

  // The first reduce by the default rule becomes the {default} action, the
  // others NOT_USED; their sort keys change, so the list is sorted again.
  // The {default} action goes to the end first: "{default}" is numbered
  // after every terminal and nonterminal, so the lookaheads still ascend and
  // the sort only has to put the actions on each lookahead in order (note
  // [sorting by lookahead buckets] in actions.cc).
  Action* dflt = nullptr;
  Ref<Action>* link = &stp->ap;
  while (*link) {
    Action* ap = *link;
    if (ap->type == REDUCE && ap->x.rp == best) {
      if (!dflt) {
        dflt = ap;
        *link = ap->next;
        continue;
      }
      ap->type = NOT_USED;
    }
    link = &ap->next;
  }
  dflt->sp = Symbol_new("{default}");
  dflt->next = nullptr;
  *link = dflt;
  stp->ap = Action_sort(g, stp->ap);

  // An ERROR left by a non-associative tie also keeps the state: shifting
  // into it as a shift-reduce would reduce without looking at the next token,
  // and a chain such as a == b == c would be accepted.
  for (Action* ap = stp->ap; ap; ap = ap->next) {
    if (ap->type == SHIFT || ap->type == ERROR) return;
    if (ap->type == REDUCE && ap->x.rp != best) return;
  }
  stp->autoReduce = 1;
  stp->pDfltReduce = best;
}

namespace {

// The first action of the state's list other than `self` on `sp`.
Action* other_action_on(State* stp, const Action* self, const Symbol* sp) {
  for (Action* ap = stp->ap; ap; ap = ap->next)
    if (ap != self && ap->sp == sp) return ap;
  return nullptr;
}

void collapse_unit_gotos(Grammar* g, State* stp) {
  CompressScratch& cs = Analysis_of(g).compress;
  // The state's first action on each nonterminal, found once: lookaheads do
  // not change here.
  if (cs.firstOn.size() < (size_t)g->nSymbol) {
    cs.firstOn.resize(g->nSymbol, nullptr);
    cs.firstOnMark.resize(g->nSymbol, 0);
  }
  bool any = false;
  for (Action* ap = stp->ap; ap && !any; ap = ap->next)
    any = is_unit_shiftreduce(g, ap);
  if (!any) return;
  if (++cs.firstOnStamp == 0) {
    cs.firstOnMark.assign(cs.firstOnMark.size(), 0);
    cs.firstOnStamp = 1;
  }
  for (Action* ap = stp->ap; ap; ap = ap->next) {
    int ix = ap->sp->index;
    if (ix >= g->nTerminal && ix < g->nSymbol && cs.firstOnMark[ix] != cs.firstOnStamp) {
      cs.firstOnMark[ix] = cs.firstOnStamp;
      cs.firstOn[ix] = ap;
    }
  }

  for (Action* ap = stp->ap; ap; ap = ap->next) {
    if (!is_unit_shiftreduce(g, ap)) continue;
    if (++cs.chainStamp == 0) {
      cs.chainMark.assign(cs.chainMark.size(), 0);
      cs.chainStamp = 1;
    }
    while (is_unit_shiftreduce(g, ap)) {
      Rule* rp = ap->x.rp;
      if (cs.chainMark[rp->index] == cs.chainStamp) break;
      cs.chainMark[rp->index] = cs.chainStamp;
      Symbol* lhs = rp->lhs;
      Action* from = nullptr;
      if (lhs->index < g->nSymbol && cs.firstOnMark[lhs->index] == cs.firstOnStamp)
        from = cs.firstOn[lhs->index];
      if (from == ap) from = other_action_on(stp, ap, lhs);
      if (!from) break;
      ap->spOpt = lhs->index + 1;
      ap->type = from->type;
      ap->x = from->x;
    }
  }
}
}  // namespace

void CompressTables(Grammar* g) {
  CompressScratch& cs = Analysis_of(g).compress;
  cs.chainMark.assign(g->nRule, 0);
  cs.chainStamp = 0;

  if (!g->defaultsChosen)
    for (int i = 0; i < g->nState; i++) choose_default(g, g->sorted[i]);

  for (int i = 0; i < g->nState; i++) {
    for (Action* ap = g->sorted[i]->ap; ap; ap = ap->next) {
      if (ap->type != SHIFT) continue;
      State* next = ap->x.stp;
      if (next->autoReduce && next->pDfltReduce) {
        ap->type = SHIFTREDUCE;
        ap->x.rp = next->pDfltReduce;
      }
    }
  }

  for (int i = 0; i < g->nState; i++) collapse_unit_gotos(g, g->sorted[i]);
}

}  // namespace vesk
