// The workspace that gathers the configurations of one state at a time, its
// closure step, and the propagation-link list helpers.
#include "analysis/configlist.h"

#include <vector>

#include "analysis/lookahead_set.h"
#include "analysis/states.h"
#include "core/support.h"
#include "core/tables.h"

namespace vesk {

namespace {
// No item but those at the start of a rule can be asked for twice in one
// state (ConfigWorkspace): a basis is made of distinct items moved on by
// one.
void open_lists(ConfigWorkspace& ws) {
  ws.current = nullptr;
  ws.currentend = &ws.current;
  ws.basis = nullptr;
  ws.basisend = &ws.basis;
  if (++ws.stamp == 0) {
    ws.repStamp.assign(ws.repStamp.size(), 0);
    ws.stamp = 1;
  }
}

void set_group_rep(ConfigWorkspace& ws, const Symbol* sp, Config* rep) {
  size_t ix = (size_t)sp->index;
  if (ix >= ws.repStamp.size()) {
    ws.repStamp.resize(ix + 1, 0);
    ws.repOf.resize(ix + 1, nullptr);
  }
  ws.repStamp[ix] = ws.stamp;
  ws.repOf[ix] = rep;
}
}  // namespace

int Configcmp(const Config* a, const Config* b) {
  int x = a->rp->index - b->rp->index;
  if (x == 0) x = a->dot - b->dot;
  return x;
}

void Configlist_reset(ConfigWorkspace* ws) { open_lists(*ws); }

Config* Configlist_groupRep(const ConfigWorkspace* wsp, const Symbol* sp) {
  const ConfigWorkspace& ws = *wsp;
  size_t ix = (size_t)sp->index;
  return ix < ws.repStamp.size() && ws.repStamp[ix] == ws.stamp ? ws.repOf[ix] : nullptr;
}

namespace {
// Appends a new record (rp, dot) to the current list and, for a basis
// record, to the basis list.
Config* add_config(ConfigWorkspace& ws, Rule* rp, int dot, bool toBasis) {
  Config* cfp = newconfig();
  cfp->rp = rp;
  cfp->dot = dot;
  // The caller gives an item at the start of its rule its set, one for all
  // the rules of its left-hand side; an item whose dot has moved gets it from
  // FindLinks (note [shared follow sets] in follow.cc). Until then
  // a null set stands for the empty one.
  cfp->fws = nullptr;
  cfp->fplp = nullptr;
  cfp->bplp = nullptr;
  cfp->next = nullptr;
  cfp->bp = nullptr;
  *ws.currentend = cfp;
  ws.currentend = &cfp->next;
  if (toBasis) {
    *ws.basisend = cfp;
    ws.basisend = &cfp->bp;
  }
  return cfp;
}
}  // namespace

Config* Configlist_addbasis(ConfigWorkspace* ws, Rule* rp, int dot) {
  return add_config(*ws, rp, dot, true);
}

void Configlist_closure(Grammar* g) {
  ConfigWorkspace& ws = Analysis_of(g).configs;
  // Only the start state's basis holds items at the start of their rules:
  // the start symbol's group.
  for (Config* cfp = ws.current; cfp; cfp = cfp->next)
    if (Config_isRepresentative(cfp)) set_group_rep(ws, cfp->rp->lhs, cfp);
  for (Config* cfp = ws.current; cfp; cfp = cfp->next) {
    Rule* rp = cfp->rp;
    int dot = cfp->dot;
    if (dot >= rp->nrhs) continue;
    Symbol* sp = rp->rhs[dot];
    if (sp->type == COMPOUND || sp->index < g->nTerminal) continue;
    if (!sp->rule && sp != g->errSym && !sp->undefinedReported) {
      sp->undefinedReported = 1;
      Diag_error(g, sp->line, "Nonterminal \"%s\" has no rules.", sp->name);
      Diag_note(g, sp->line,
                "give \"%s\" a rule (\"%s ::= ...\"), or write it in upper case if it is a "
                "terminal.",
                sp->name, sp->name);
    }
    if (!sp->rule) continue;
    // Every rule of sp gets the same lookaheads from cfp and, when the rest
    // of cfp's rule can vanish, a link from it: the items of sp's rules,
    // always added all together, share one set, and the link goes to the
    // group's representative, the item of sp's first rule (note [closure
    // groups] in states.cc).
    Config* rep = Configlist_groupRep(&ws, sp);
    if (!rep) {
      FollowSet* shared = FollowSet_new(g);
      for (Rule* newrp = sp->rule; newrp; newrp = newrp->nextLhs) {
        Config* newcfp = add_config(ws, newrp, 0, false);
        newcfp->fws = shared;
        if (!rep) rep = newcfp;
      }
      set_group_rep(ws, sp, rep);
    }
    FollowSet* set = rep->fws;
    int i = dot + 1;
    for (; i < rp->nrhs; i++) {
      Symbol* xsp = rp->rhs[i];
      if (xsp->type == COMPOUND) {
        for (int k = 0; k < xsp->nSubsym; k++) FollowSet_add(g, set, xsp->subsym[k]->index);
        break;
      }
      if (xsp->index < g->nTerminal) {
        FollowSet_add(g, set, xsp->index);
        break;
      }
      FollowSet_addFirst(g, set, xsp);
      if (!xsp->lambda) break;
    }
    if (i == rp->nrhs) Plink_add(&cfp->fplp, rep);
  }
}

void Configlist_sort(ConfigWorkspace* wsp) {
  ConfigWorkspace& ws = *wsp;
  ws.current = msort(ws.current, &Config::next, Configcmp);
  ws.currentend = nullptr;
}

void Configlist_sortbasis(ConfigWorkspace* wsp) {
  ConfigWorkspace& ws = *wsp;
  // A successor's basis is its predecessor's group moved on by one, taken
  // in list order, so it comes sorted already; only the start state's does
  // not (its rules come newest first).
  bool sorted = true;
  for (Config* cfp = ws.basis; sorted && cfp && cfp->bp; cfp = cfp->bp)
    sorted = Configcmp(cfp, cfp->bp) < 0;
  if (!sorted) ws.basis = msort(ws.basis, &Config::bp, Configcmp);
  ws.basisend = nullptr;
}

Config* Configlist_return(ConfigWorkspace* wsp) {
  ConfigWorkspace& ws = *wsp;
  Config* old = ws.current;
  ws.current = nullptr;
  ws.currentend = nullptr;
  return old;
}

Config* Configlist_basis(ConfigWorkspace* wsp) {
  ConfigWorkspace& ws = *wsp;
  Config* old = ws.basis;
  ws.basis = nullptr;
  ws.basisend = nullptr;
  return old;
}

void Configlist_eat(Grammar* g, Config* cfp) {
  while (cfp) {
    Config* next = cfp->next;
    FollowSet_free(g, cfp->fws);
    deleteconfig(cfp);
    cfp = next;
  }
}

void Plink_add(Ref<Plink>* plpp, Config* cfp) {
  Plink* plp = Plink_new();
  plp->next = *plpp;
  *plpp = plp;
  plp->cfp = cfp;
}

void Plink_copy(Ref<Plink>* to, Plink* from) {
  while (from) {
    Plink* next = from->next;
    from->next = *to;
    *to = from;
    from = next;
  }
}

}  // namespace vesk
