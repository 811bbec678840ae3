// LR(0) state construction: the start state, getstate and buildshifts.
#include "analysis/states.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/configlist.h"
#include "analysis/lookahead_set.h"
#include "core/support.h"
#include "core/tables.h"

namespace vesk {

// note [construction order]
// States are numbered in depth-first pre-order: a new state takes the next
// number, and its successors are then requested in the order in which their
// symbols first follow a dot in its sorted configuration list, each new
// successor's whole subtree being finished before the next request. Grammars
// with long chains of states would make a recursive getstate/buildshifts
// exhaust the stack, so buildshifts keeps the states being expanded on an
// explicit stack of frames instead. Each frame lists the state's successor
// groups (the configurations that move over one symbol, in list order) on a
// shared stack `pending`, a null entry ending each group. A frame whose next
// group leads to a new state is suspended while that state's frame runs; when
// the new state's frame is done, the suspended frame adds its SHIFT actions,
// exactly where the recursive form would do so after getstate returns.
//
// Grouping all configurations of a state by their symbol after the dot in one
// pass yields the same groups, in the same order and with the same members in
// the same order, as scanning the rest of the list for each unmarked
// configuration, without the quadratic scan.
//
// note [successors before actions]
// Each successor is kept as a Transition in an array of its state, made
// when the state's groups are laid out (one entry per group), instead of as
// SHIFT actions: an action takes twice the room, and until FindActions no
// stage reads them, while the states, their items and the follow-set links
// stand at full size. FindActions turns each state's successors into its
// SHIFT actions (one per member of a class) just before adding its reduces,
// and hands every array back once all are read. The order in which
// actions are made does not matter: every list is sorted by a total order
// (note [sorting by lookahead buckets] in actions.cc).
//
// note [closure groups]
// The closure adds the items at the start of every rule of a nonterminal
// together, and they share one follow set (note [shared follow sets] in
// follow.cc). On large grammars they are nineteen items in twenty. Only the
// state builder needs them one by one, to find the successors in their
// order; what flows between follow sets only needs one item of each group,
// its representative: the item of the nonterminal's first rule (the first
// in Symbol.rule). So the closure's links go to the representative, the
// successors' links back go to the representative of the item they were
// shifted from, and once a state is expanded the other items of its groups
// leave its list, except complete ones (empty rules), which the reduces
// need. Their links, if any, become the representative's. What a state's
// full list was can be told again from what stays (State_items): every
// group keeps its representative.

namespace {
Transition* new_transitions(Grammar* g, int n) {
  void* p = ChunkList_alloc(&Analysis_of(g).transitions, sizeof(Transition) * (unsigned long)n);
  if (!p) out_of_memory("Unable to allocate memory for a new parser action.");
  return static_cast<Transition*>(p);
}

int group_of(StateBuilder& sb, Symbol* sp) {
  if (sp->type == COMPOUND) {
    for (size_t i = 0; i < sb.groups.size(); i++)
      if (sb.groups[i].sym->type == COMPOUND && same_symbol(sb.groups[i].sym, sp))
        return (int)i;
  } else {
    size_t ix = (size_t)sp->index;
    if (ix >= sb.stampOfSymbol.size()) {
      sb.stampOfSymbol.resize(ix + 1, 0);
      sb.groupOfSymbol.resize(ix + 1, 0);
    }
    if (sb.stampOfSymbol[ix] == sb.stamp) return sb.groupOfSymbol[ix];
    sb.stampOfSymbol[ix] = sb.stamp;
    sb.groupOfSymbol[ix] = (int)sb.groups.size();
  }
  sb.groups.push_back(SuccessorGroup{sp, 0, 0});
  return (int)sb.groups.size() - 1;
}

void next_stamp(StateBuilder& sb) {
  if (++sb.stamp == 0) {
    sb.stampOfSymbol.assign(sb.stampOfSymbol.size(), 0);
    sb.stamp = 1;
  }
}

// The item that stands for cfp in the follow-set links: its group's
// representative for an item at the start of its rule, else itself. For
// the state just gathered only (push_frame), while the closure's record of
// its groups holds.
Config* link_target(const ConfigWorkspace* ws, Config* cfp) {
  return cfp->dot == 0 ? Configlist_groupRep(ws, cfp->rp->lhs) : cfp;
}

// Drops from the expanded state's list the items of its closure groups
// other than the representatives and the complete items, handing their
// links to the representative (note [closure groups]).
void compact_closure(StateBuilder& sb, State* stp) {
  // The start state's basis holds items at the start of their rules, which
  // must stay; the state keeps all its items (only the links move).
  bool keepAll = stp->bp && stp->bp->dot == 0;
  for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    if (!Config_isRepresentative(cfp)) continue;
    size_t ix = (size_t)cfp->rp->lhs->index;
    if (ix >= sb.repOfSymbol.size()) sb.repOfSymbol.resize(ix + 1, nullptr);
    sb.repOfSymbol[ix] = cfp;
  }
  for (Ref<Config>* link = &stp->cfp; *link;) {
    Config* cfp = *link;
    if (cfp->dot != 0) {
      link = &cfp->next;
      continue;
    }
    Config* rep = sb.repOfSymbol[(size_t)cfp->rp->lhs->index];
    if (cfp == rep) {
      link = &cfp->next;
      continue;
    }
    if (cfp->fplp) {
      Plink_copy(&rep->fplp, cfp->fplp);
      cfp->fplp = nullptr;
    }
    if (keepAll || cfp->rp->nrhs == 0) {
      link = &cfp->next;
      continue;
    }
    *link = cfp->next;
    deleteconfig(cfp);
  }
}

// Marks every configuration of the new state INCOMPLETE and pushes its frame
// with the successor groups laid out on `pending`.
void push_frame(Grammar* g, State* stp) {
  StateBuilder& sb = Analysis_of(g).builder;
  const ConfigWorkspace* ws = &Analysis_of(g).configs;
  next_stamp(sb);
  sb.groups.clear();
  sb.movable.clear();
  sb.groupOfMovable.clear();
  for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    cfp->status = INCOMPLETE;
    if (cfp->dot >= cfp->rp->nrhs) continue;
    int gi = group_of(sb, cfp->rp->rhs[cfp->dot]);
    sb.groups[gi].count++;
    sb.movable.push_back(cfp);
    sb.groupOfMovable.push_back(gi);
  }
  size_t begin = sb.pending.size();
  size_t at = begin;
  for (SuccessorGroup& gr : sb.groups) {
    gr.fill = at;
    at += gr.count + 1;
  }
  sb.pending.resize(at);
  sb.pendingFrom.resize(at);
  for (SuccessorGroup& gr : sb.groups) sb.pending[gr.fill + gr.count] = nullptr;
  for (size_t k = 0; k < sb.movable.size(); k++) {
    size_t slot = sb.groups[sb.groupOfMovable[k]].fill++;
    sb.pending[slot] = sb.movable[k];
    sb.pendingFrom[slot] = link_target(ws, sb.movable[k]);
  }
  if (!sb.groups.empty()) stp->shifts = new_transitions(g, (int)sb.groups.size());
  stp->nShifts = 0;
  sb.frames.push_back(StateFrame{stp, begin, begin, nullptr});
}

// Records that `from` goes to `to` over `sp` (note [successors before
// actions]); the groups are served in order, one entry each.
void add_successor(State* from, Symbol* sp, State* to) {
  Transition& t = from->shifts[from->nShifts++];
  t.sp = sp;
  t.stp = to;
}

// getstate without the expansion: returns the state for the gathered basis,
// setting *isNew when it was made (closed, numbered and filed) just now.
State* find_or_make_state(Grammar* g, bool* isNew) {
  ConfigWorkspace* ws = &Analysis_of(g).configs;
  Configlist_sortbasis(ws);
  Config* bp = Configlist_basis(ws);
  State* stp = State_find(bp);
  if (stp) {
    // The existing state inherits the new basis's incoming links.
    for (Config *x = bp, *y = stp->bp; x && y; x = x->bp, y = y->bp) {
      Plink_copy(&y->bplp, x->bplp);
      Plink_delete(x->fplp);
      x->fplp = nullptr;
      x->bplp = nullptr;
    }
    Configlist_eat(g, Configlist_return(ws));
    *isNew = false;
    return stp;
  }
  Configlist_closure(g);
  Configlist_sort(ws);
  Config* cfp = Configlist_return(ws);
  stp = State_new();
  stp->bp = bp;
  stp->cfp = cfp;
  stp->statenum = g->nState++;
  stp->ap = nullptr;
  if (!State_insert(stp, stp->bp)) memory_error();
  *isNew = true;
  return stp;
}
}  // namespace

bool same_symbol(const Symbol* a, const Symbol* b) {
  if (a == b) return true;
  if (a->type != COMPOUND || b->type != COMPOUND) return false;
  if (a->nSubsym != b->nSubsym) return false;
  for (int i = 0; i < a->nSubsym; i++)
    if (a->subsym[i] != b->subsym[i]) return false;
  return true;
}

State* getstate(Grammar* g) {
  bool isNew;
  State* stp = find_or_make_state(g, &isNew);
  if (isNew) buildshifts(g, stp);
  return stp;
}

void buildshifts(Grammar* g, State* stp) {
  StateBuilder& sb = Analysis_of(g).builder;
  ConfigWorkspace* ws = &Analysis_of(g).configs;
  size_t base = sb.frames.size();
  push_frame(g, stp);
  while (sb.frames.size() > base) {
    size_t top = sb.frames.size() - 1;
    // The top frame's groups always end the pending stack.
    if (sb.frames[top].pos == sb.pending.size()) {
      // Every group of this state is served: the state is complete.
      State* done = sb.frames[top].stp;
      sb.pending.resize(sb.frames[top].begin);
      sb.pendingFrom.resize(sb.frames[top].begin);
      sb.frames.pop_back();
      compact_closure(sb, done);
      if (sb.frames.size() > base) {
        StateFrame& parent = sb.frames.back();
        add_successor(parent.stp, parent.sym, done);
      }
      continue;
    }
    Configlist_reset(ws);
    size_t pos = sb.frames[top].pos;
    Config* first = sb.pending[pos];
    Symbol* sym = first->rp->rhs[first->dot];
    for (; sb.pending[pos]; pos++) {
      Config* cfp = sb.pending[pos];
      cfp->status = COMPLETE;
      Config* newcfp = Configlist_addbasis(ws, cfp->rp, cfp->dot + 1);
      Plink_add(&newcfp->bplp, sb.pendingFrom[pos]);
    }
    sb.frames[top].pos = pos + 1;
    bool isNew;
    State* next = find_or_make_state(g, &isNew);
    if (isNew) {
      sb.frames[top].sym = sym;
      push_frame(g, next);
    } else {
      add_successor(sb.frames[top].stp, sym, next);
    }
  }
}

void State_items(const State* stp, std::vector<Item>* items) {
  items->clear();
  for (const Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    if (cfp->dot != 0) {
      items->push_back({cfp->rp, cfp->dot});
    } else if (Config_isRepresentative(cfp)) {
      for (Rule* rp = cfp->rp; rp; rp = rp->nextLhs) items->push_back({rp, 0});
    }
  }
  std::sort(items->begin(), items->end(), [](const Item& a, const Item& b) {
    return a.rp->index != b.rp->index ? a.rp->index < b.rp->index : a.dot < b.dot;
  });
}

void Transitions_releaseAll(Grammar* g) { ChunkList_release(&Analysis_of(g).transitions); }

namespace {
// Reports the start symbol `sp` on the right-hand side of `rp`, with how to
// mend it; false when it is not there.
bool StartSymbolOnRhs(Grammar* g, Symbol* sp, Rule* rp) {
  for (int i = 0; i < rp->nrhs; i++) {
    if (rp->rhs[i] != sp) continue;
    Diag_designError(g, rp->ruleLine,
                     "The start symbol \"%s\" occurs on the right-hand side of a "
                     "rule. This will result in a parser which does not work "
                     "properly.",
                     sp->name);
    std::string start = "start";
    while (Symbol_find(start.c_str())) start += "_";
    Diag_note(g, rp->ruleLine,
              "a new first rule \"%s ::= %s.\" makes \"%s\" the start symbol, and \"%s\" may "
              "then appear on any right-hand side.",
              start.c_str(), sp->name, start.c_str(), sp->name);
    return true;
  }
  return false;
}
}  // namespace

void FindStates(Grammar* g) {
  StateBuilder& sb = Analysis_of(g).builder;
  ConfigWorkspace* ws = &Analysis_of(g).configs;
  LookaheadSet_size(g);
  FollowSet_listFirstSets(g);
  Configlist_reset(ws);
  sb.frames.clear();
  sb.pending.clear();

  Symbol* sp = nullptr;
  if (g->startSymbol) {
    sp = Symbol_find(g->startSymbol);
    if (!sp) {
      // The text stands as users know it: "is not in a nonterminal" and the
      // two spaces before the second sentence included.
      Diag_designError(g, DeclLine(g, &g->startSymbol),
               "The specified start symbol \"%s\" is not in a nonterminal of "
               "the grammar.  \"%s\" will be used as the start symbol "
               "instead.",
               g->startSymbol, g->startRule->lhs->name);
      sp = g->startRule->lhs;
    }
  } else {
    sp = g->startRule->lhs;
  }

  // Reported once, at its first use.
  for (Rule* rp = g->rule; rp; rp = rp->next)
    if (StartSymbolOnRhs(g, sp, rp)) break;

  // The start rules share one set, like the rules of any nonterminal at
  // the start of their items (Configlist_closure).
  FollowSet* set = nullptr;
  for (Rule* rp = sp->rule; rp; rp = rp->nextLhs) {
    rp->lhsStart = 1;
    Config* cfp = Configlist_addbasis(ws, rp, 0);
    if (!cfp->fws) cfp->fws = set ? set : FollowSet_new(g);
    set = cfp->fws;
  }
  if (set) FollowSet_add(g, set, 0);

  getstate(g);

  sb.pending.clear();
  sb.pending.shrink_to_fit();
  sb.pendingFrom.clear();
  sb.pendingFrom.shrink_to_fit();
  sb.frames.clear();
  sb.frames.shrink_to_fit();
}

// The configurations are read by the analysis, by the action order (the
// basis of a shift's target) until the last sort in CompressTables, and by
// the report; the parser file needs none of them, and on large grammars they
// are a fifth of the run's memory.
void ReleaseConfigurations(Grammar* g) {
  for (int i = 0; i < g->nState; i++) {
    g->sorted[i]->bp = nullptr;
    g->sorted[i]->cfp = nullptr;
  }
  Config_releaseAll();
}

}  // namespace vesk
