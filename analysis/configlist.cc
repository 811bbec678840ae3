// The workspace that gathers the configurations of one state at a time, its
// closure step, and the propagation-link list helpers.
#include "analysis/configlist.h"

#include "analysis/lookahead_set.h"
#include "core/support.h"
#include "core/tables.h"

namespace vesk {

namespace {
// The state under construction: all its configurations (through next) and
// its basis (through bp); the *end pointers are null while a list is closed.
struct Workspace {
  Ref<Config> current = nullptr;
  Ref<Config>* currentend = nullptr;
  Ref<Config> basis = nullptr;
  Ref<Config>* basisend = nullptr;
};
Workspace ws;

void open_lists() {
  ws.current = nullptr;
  ws.currentend = &ws.current;
  ws.basis = nullptr;
  ws.basisend = &ws.basis;
}
}  // namespace

int Configcmp(const Config* a, const Config* b) {
  int x = a->rp->index - b->rp->index;
  if (x == 0) x = a->dot - b->dot;
  return x;
}

void Configlist_init() {
  open_lists();
  Configtable_init();
  // In one run the table is still empty here; clearing it keeps a second
  // analysis in the same process from finding records of the first.
  Configtable_clear(nullptr);
}

void Configlist_reset() {
  open_lists();
  Configtable_clear(nullptr);
}

void Configlist_forget() { ws = {}; }

namespace {
// Finds (rp, dot) among the state's configurations or appends a new record
// to the current list and, for a basis record, to the basis list.
Config* add_config(Rule* rp, int dot, bool toBasis) {
  Config key;
  key.rp = rp;
  key.dot = dot;
  Config* cfp = Configtable_find(&key);
  if (cfp) return cfp;
  cfp = newconfig();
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
  if (!Configtable_insert(cfp)) memory_error();
  return cfp;
}
}  // namespace

Config* Configlist_add(Rule* rp, int dot) { return add_config(rp, dot, false); }

Config* Configlist_addbasis(Rule* rp, int dot) {
  return add_config(rp, dot, true);
}

void Configlist_closure(Grammar* g) {
  for (Config* cfp = ws.current; cfp; cfp = cfp->next) {
    Rule* rp = cfp->rp;
    int dot = cfp->dot;
    if (dot >= rp->nrhs) continue;
    Symbol* sp = rp->rhs[dot];
    if (sp->type == COMPOUND || sp->index < g->nTerminal) continue;
    if (!sp->rule && sp != g->errSym) {
      ErrorMsg(g->filename, rp->line, "Nonterminal \"%s\" has no rules.",
               sp->name);
      g->errorCnt++;
    }
    if (!sp->rule) continue;
    // Every rule of sp gets the same lookaheads from cfp and, when the rest
    // of cfp's rule can vanish, a link from it: the items of sp's rules,
    // always added all together, share one set, and the link goes to the
    // group's representative, the item of sp's first rule (note [closure
    // groups] in states.cc).
    Set set = nullptr;
    Config* rep = nullptr;
    for (Rule* newrp = sp->rule; newrp; newrp = newrp->nextLhs) {
      Config* newcfp = Configlist_add(newrp, 0);
      if (!rep) rep = newcfp;
      if (!newcfp->fws) newcfp->fws = set ? set : LookaheadSet_new();
      set = newcfp->fws;
    }
    int i = dot + 1;
    for (; i < rp->nrhs; i++) {
      Symbol* xsp = rp->rhs[i];
      if (xsp->type == COMPOUND) {
        for (int k = 0; k < xsp->nSubsym; k++) LookaheadSet_add(set, xsp->subsym[k]->index);
        break;
      }
      if (xsp->index < g->nTerminal) {
        LookaheadSet_add(set, xsp->index);
        break;
      }
      LookaheadSet_union(set, LookaheadSet_bits(xsp->firstSet));
      if (!xsp->lambda) break;
    }
    if (i == rp->nrhs) Plink_add(&cfp->fplp, rep);
  }
}

void Configlist_sort() {
  ws.current = msort(ws.current, &Config::next, Configcmp);
  ws.currentend = nullptr;
}

void Configlist_sortbasis() {
  ws.basis = msort(ws.basis, &Config::bp, Configcmp);
  ws.basisend = nullptr;
}

Config* Configlist_return() {
  Config* old = ws.current;
  ws.current = nullptr;
  ws.currentend = nullptr;
  return old;
}

Config* Configlist_basis() {
  Config* old = ws.basis;
  ws.basis = nullptr;
  ws.basisend = nullptr;
  return old;
}

void Configlist_eat(Config* cfp) {
  while (cfp) {
    Config* next = cfp->next;
    LookaheadSet_free(cfp->fws);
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
