// The actions of every state: reduces from the follow sets, the accept
// action, their order, conflict resolution and the unreducible rules.
#include "analysis/actions.h"

#include <cstdint>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"
#include "analysis/states.h"
#include "core/support.h"
#include "core/tables.h"

namespace vesk {

// note [last key of the action order]
// Two actions of one state that agree on lookahead, type and (for reduce
// types) rule are ordered with the one created later first. Which actions can
// agree that far is fixed by where actions come from, and so is their order
// of creation, which lets the comparison derive it instead of storing it:
// - Types that come from a shift (SHIFT, ERROR, SSCONFLICT, SH_RESOLVED)
//   were made by buildshifts, one successor group after another in order of
//   the groups' first configurations. A group's successor has as its first
//   basis configuration that first configuration with the dot moved on, and
//   successors of different groups have disjoint bases, so the action whose
//   target's first basis configuration sorts later was created later.
// - Types that come from a reduce (REDUCE, SRCONFLICT, RRCONFLICT,
//   RD_RESOLVED, NOT_USED) were made by FindActions walking the state's
//   configurations in order, and a state holds one complete configuration per
//   rule, so on one lookahead the action whose rule sorts later in the file
//   was created later.
// - The two families never share a type, and a state has one ACCEPT.
// The ordering is only needed among actions on one lookahead of one state,
// which is all that sorting a state's list ever compares as equal so far.
//
// note [sorting by lookahead buckets]
// actioncmp is a strict total order: its keys are compared one after the
// other and the last one, the records' addresses, differs between any two
// actions. A list has therefore exactly one order that sorts it, whatever
// the method. Its first key is the lookahead index, so Action_sort deals the
// actions into one bucket per lookahead index, takes the buckets in
// ascending index and sorts only those that hold more than one action, by
// the full comparison. Most lookaheads of a state have one action (two or
// more only where a conflict was met), so the sort is one pass over the list
// plus one look at each word of a bit set over the lookahead indices. A list
// whose lookaheads already ascend (one that was sorted and then had types
// changed, as the default choice does) needs no buckets: each run of actions
// on one lookahead is sorted where it stands.

namespace {
bool shift_family(ActionType t) {
  return t == SHIFT || t == ERROR || t == SSCONFLICT || t == SH_RESOLVED;
}

// What resolve_conflict can still act on.
bool resolves(const Action* ap) { return ap->type == SHIFT || ap->type == REDUCE; }

bool no_prec(const Symbol* sp) { return !sp || sp->prec < 0; }

}  // namespace

void Action_add(Ref<Action>* app, ActionType type, Symbol* sp, void* arg) {
  Action* ap = Action_new();
  ap->next = *app;
  *app = ap;
  ap->type = type;
  ap->sp = sp;
  ap->spOpt = 0;
  if (type == SHIFT)
    ap->x.stp = static_cast<State*>(arg);
  else
    ap->x.rp = static_cast<Rule*>(arg);
}

int actioncmp(const Action* a, const Action* b) {
  int rc = a->sp->index - b->sp->index;
  if (rc) return rc;
  rc = (int)a->type - (int)b->type;
  if (rc) return rc;
  if (a->type == REDUCE || a->type == SHIFTREDUCE) {
    rc = a->x.rp->index - b->x.rp->index;
    if (rc) return rc;
  }
  if (a == b) return 0;
  // Created later first (note [last key of the action order]).
  if (shift_family(a->type) && a->x.stp && b->x.stp && a->x.stp->bp &&
      b->x.stp->bp) {
    const Config* x = a->x.stp->bp;
    const Config* y = b->x.stp->bp;
    rc = x->rp->index - y->rp->index;
    if (rc == 0) rc = x->dot - y->dot;
    if (rc) return -rc;
  } else if (!shift_family(a->type) && a->type != ACCEPT && a->x.rp &&
             b->x.rp) {
    rc = a->x.rp->index - b->x.rp->index;
    if (rc) return -rc;
  }
  return a < b ? 1 : -1;
}

namespace {
// Sorts each run of actions on one lookahead in place: the whole list when
// its lookaheads already ascend.
Action* sort_runs(Action* list) {
  Ref<Action> head = list;
  for (Ref<Action>* link = &head; *link;) {
    Action* first = *link;
    Action* last = first;
    while (last->next && last->next->sp->index == first->sp->index) last = last->next;
    if (last == first) {
      link = &first->next;
      continue;
    }
    Action* rest = last->next;
    last->next = nullptr;
    *link = msort(first, &Action::next, actioncmp);
    while (*link) link = &(*link)->next;
    *link = rest;
  }
  return head;
}

bool lookaheads_ascend(const Action* list) {
  for (const Action* ap = list; ap && ap->next; ap = ap->next)
    if (ap->next->sp->index < ap->sp->index) return false;
  return true;
}

Action* sort_by_buckets(ActionScratch& ss, Action* list) {
  Ref<Action>* bucket = ss.bucket.data();
  uint64_t* used = ss.used.data();
  size_t nBucket = ss.bucket.size();
  while (list) {
    Action* ap = list;
    list = ap->next;
    size_t ix = (size_t)ap->sp->index;
    if (ix >= nBucket) {
      ss.bucket.resize(ix + 64, nullptr);
      ss.used.resize(ss.bucket.size() / 64 + 1, 0);
      bucket = ss.bucket.data();
      used = ss.used.data();
      nBucket = ss.bucket.size();
    }
    ap->next = bucket[ix];
    bucket[ix] = ap;
    used[ix / 64] |= uint64_t{1} << (ix % 64);
  }
  Ref<Action> head = nullptr;
  Ref<Action>* tail = &head;
  for (size_t w = 0, n = ss.used.size(); w < n; w++) {
    for (uint64_t b = used[w]; b; b &= b - 1) {
      size_t ix = w * 64 + __builtin_ctzll(b);
      Action* run = bucket[ix];
      bucket[ix] = nullptr;
      if (run->next) run = msort(run, &Action::next, actioncmp);
      *tail = run;
      while (*tail) tail = &(*tail)->next;
    }
    used[w] = 0;
  }
  return head;
}
}  // namespace

Action* Action_sort(Grammar* g, Action* list) {
  // note [sorting by lookahead buckets]
  return lookaheads_ascend(list) ? sort_runs(list) : sort_by_buckets(Analysis_of(g).actions, list);
}

int resolve_conflict(Action* a, Action* b) {
  if (a->type == SHIFT && b->type == SHIFT) {
    b->type = SSCONFLICT;
    return 1;
  }
  if (a->type == SHIFT && b->type == REDUCE) {
    Symbol* s = a->sp;
    Symbol* rb = b->x.rp->precSym;
    if (no_prec(rb) || no_prec(s) || s->assoc == UNSET) {
      b->type = SRCONFLICT;
      return 1;
    }
    if (s->prec > rb->prec) {
      b->type = RD_RESOLVED;
    } else if (s->prec < rb->prec) {
      a->type = SH_RESOLVED;
    } else if (s->assoc == RIGHT) {
      b->type = RD_RESOLVED;
    } else if (s->assoc == LEFT) {
      a->type = SH_RESOLVED;
    } else {
      a->type = ERROR;
    }
    return 0;
  }
  if (a->type == REDUCE && b->type == REDUCE) {
    Symbol* ra = a->x.rp->precSym;
    Symbol* rb = b->x.rp->precSym;
    if (no_prec(ra) || no_prec(rb) || ra->prec == rb->prec) {
      b->type = RRCONFLICT;
      return 1;
    }
    if (ra->prec > rb->prec)
      b->type = RD_RESOLVED;
    else
      a->type = RD_RESOLVED;
    return 0;
  }
  // Every other pair stays as it is: pairs with an action that already lost
  // or stands in a conflict, a shift on the start symbol beside the ACCEPT
  // in state 0, and an ERROR left by a non-associative tie beside a further
  // reduce (the reduces are then resolved among themselves).
  return 0;
}

int resolve_conflicts(Action* list) {
  // Only a SHIFT or a REDUCE can change anything or count a conflict in
  // resolve_conflict, as the first of a pair or the second, and a pair of
  // them in the list's order (shifts before reduces) always leaves one of
  // the two out of it. So an action that is neither is passed, and its
  // pairs end once it stops being one: the actions on one lookahead take a
  // walk in proportion to their number, where every pair would be the
  // square of it (a rule written n times over makes n reduces there).
  int n = 0;
  for (Action* ap = list; ap && ap->next; ap = ap->next) {
    for (Action* nap = ap->next; nap && nap->sp == ap->sp && resolves(ap); nap = nap->next)
      if (resolves(nap)) n += resolve_conflict(ap, nap);
  }
  return n;
}

// note [reduces that a default replaces]
// When defaults are chosen and a state's complete items are one rule's
// (one item), that rule is the only one that can become the default, and
// it does as soon as one of its reduces is left a REDUCE by the conflict
// resolution; every reduce of it left so then goes (the first becomes the
// {default} action, the others NOT_USED, which FindActions drops). Only the
// reduces on terminals the state also shifts can turn out otherwise, by
// meeting a shift. So the state gets its reduces on those terminals and on
// its first lookahead that it does not shift, which no shift meets: the
// choice, the conflicts and the list that remains are the same as with a
// reduce on every lookahead, which on a nonterminal of n alternatives each
// followed by any of them would cost the square of n. A rule of the start
// symbol is never the default, and a shift on the wildcard keeps every
// reduce: both states make all of them, as does every state when the rows
// are read before the default choice (an ActionRowSink: the lexer's
// contexts want every terminal a state takes). LookaheadSet_soleReduce
// finds such a state, LookaheadSet_eachNeeded its terminals.

void FindActions(Grammar* g, bool chooseDefaults, const ActionRowSink& rows) {
  Symbol* start = g->startSymbol ? Symbol_find(g->startSymbol) : nullptr;
  if (!start) start = g->startRule->lhs;
  for (Rule* rp = g->rule; rp; rp = rp->next) rp->canReduce = 0;

  // One state at a time, so that with chooseDefaults the reduces a default
  // replaces are back in the pool before the next state takes its own.
  for (int i = 0; i < g->nState; i++) {
    State* stp = g->sorted[i];
    // The shifts first (note [successors before actions] in states.cc).
    for (int k = 0; k < stp->nShifts; k++) {
      Symbol* sp = stp->shifts[k].sp;
      State* to = stp->shifts[k].stp;
      if (sp->type == COMPOUND) {
        for (int m = 0; m < sp->nSubsym; m++) Action_add(&stp->ap, SHIFT, sp->subsym[m], to);
      } else {
        Action_add(&stp->ap, SHIFT, sp, to);
      }
    }
    // note [reduces that a default replaces]
    const Config* only = chooseDefaults && !rows.take ? LookaheadSet_soleReduce(g, stp) : nullptr;
    stp->shifts = nullptr;
    stp->nShifts = 0;
    if (only) {
      LookaheadSet_eachNeeded(g, only->fws, [&](int j) { Action_add(&stp->ap, REDUCE, g->symbols[j], only->rp); });
    } else {
      for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
        if (cfp->rp->nrhs != cfp->dot) continue;
        FollowSet_each(cfp->fws, [&](int j) { Action_add(&stp->ap, REDUCE, g->symbols[j], cfp->rp); });
      }
    }
    LookaheadSet_releaseBefore(g, i + 1);
    if (i == 0) Action_add(&stp->ap, ACCEPT, start, nullptr);

    stp->ap = Action_sort(g, stp->ap);
    g->nConflict += resolve_conflicts(stp->ap);
    for (Action* ap = stp->ap; ap; ap = ap->next)
      if (ap->type == REDUCE) ap->x.rp->canReduce = 1;
    if (rows.take) rows.take(rows.ctx, stp);

    if (chooseDefaults) {
      choose_default(g, stp);
      for (Ref<Action>* link = &stp->ap; *link;) {
        Action* ap = *link;
        if (ap->type != NOT_USED) {
          link = &ap->next;
          continue;
        }
        *link = ap->next;
        Action_delete(ap);
      }
    }
  }
  g->defaultsChosen = chooseDefaults;
  Transitions_releaseAll(g);
  // Nothing reads a follow set after this (note [handing memory back] in
  // follow.cc).
  LookaheadSet_releaseAll(g);

  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (rp->canReduce) continue;
    // The text's own line break and ErrorMsg's make a blank line after it,
    // as the program has always written it.
    Diag_designError(g, rp->ruleLine, "This rule can not be reduced.\n");
  }
}

}  // namespace vesk
