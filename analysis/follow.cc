// Follow-set propagation: backward links become forward links, and follow
// sets flow along the forward links until nothing changes.
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/configlist.h"
#include "analysis/lookahead_set.h"
#include "core/tables.h"

namespace vesk {

// note [propagation order]
// The follow sets that result are the least fixpoint of the link equations,
// which does not depend on the order in which configurations pass their sets
// on. Instead of whole passes over every configuration until a pass changes
// nothing, one walk visits every configuration once, and a configuration that
// has already passed its set on and whose set grows again goes on a stack;
// after each configuration of the walk the stack is worked off, newest first,
// before the walk goes on. `status` is INCOMPLETE exactly while a
// configuration waits (not yet walked, or on the stack). The walk takes the
// configurations in reverse postorder of a depth-first search along the
// links, so that apart from the links that close a loop every configuration
// has received all it will get before it passes its set on: each link then
// carries a set about once (on the ANSI C grammar 1.04 times, against 5.6 in
// state order). The stack stays a few dozen entries deep, and so does the
// search's path on real grammars.
//
// note [handing memory back]
// Once the sets are final no link is read again, and of the follow sets only
// those of complete configurations are (by FindActions, which hands those
// back in turn). FindLinks turns each backward link into the forward link
// instead of making a second cell, so the backward lists end empty, and
// FindFollowSets ends by handing back every link and every other follow set
// (their fields become null). The memory goes back to the system at once
// (note [chunk lists] in core/arena.cc), before the reduce actions are made:
// the largest grammars need about half their memory for links and sets,
// which would otherwise stay in use to the end.

// note [shared follow sets]
// Two kinds of items have follow sets that are equal at every step of the
// propagation, and share one set instead of each holding a copy:
// - The items at the start of the rules of one nonterminal in one state
//   (x ::= * ..., one per rule of x) get the same lookaheads and the same
//   links from the items that call for x (Configlist_closure), so they share
//   one set from the start. Every link to the group goes to its
//   representative and the links of the others become the representative's
//   (note [closure groups] in states.cc); the others keep the set, without
//   links, and only the complete ones stay in the state's list. About three
//   in four items at the start of a rule need no set of their own on large
//   grammars.
// - An item whose dot has moved (rule, dot > 0) gets no lookaheads of its
//   own: its set is the union of the sets of the items it was shifted from,
//   one per predecessor of its state. Such an item has no set while the
//   states are built (a null fws is empty); when it has one predecessor, it
//   shares that item's set, else FindLinks gives it one. About 40% of all
//   items on large grammars.
// A link A -> B with B.fws == A.fws then needs no union: B only has to pass
// its set on again whenever A does, which happens exactly when the set grew.
// No loop of such links can arise, so this always ends. Apart from an item's
// link to itself, a link between two items of one set leads to an item of
// the second kind from the item it takes its set from, its only link. A link
// into a representative from an item of its own set would have to come from
// an item of the second kind in the representative's own state (a closure
// link), reached from there through a chain of single shifts; but every
// predecessor of a state gives each of its basis items a link, so a state
// whose only way in is such a chain could not be reached from the start
// state. The same holds for a link from an item of the second kind back
// along its own rule.
namespace {
// Gives every item of a state without a set its set: the set of the item it
// was shifted from when that is its only backward link, else a new one.
void make_sets(Grammar* g, State* stp, std::vector<Config*>& sharePath) {
  for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    Config* c = cfp;
    sharePath.clear();
    // The dot falls by one at each step, so the walk ends.
    while (!c->fws && c->bplp && !c->bplp->next) {
      sharePath.push_back(c);
      c = c->bplp->cfp;
    }
    if (!c->fws) c->fws = FollowSet_new(g);
    for (Config* shared : sharePath) shared->fws = c->fws;
  }
}
}  // namespace

void FindLinks(Grammar* g) {
  // The state table was read last by State_arrayof; its memory goes before
  // the sets are made.
  StateTable_reset();
  {
    std::vector<Config*> sharePath;  // the items that share one set
    for (int i = 0; i < g->nState; i++) make_sets(g, g->sorted[i], sharePath);
  }
  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      // The cell of the backward link to A becomes A's forward link to cfp.
      while (Plink* plp = cfp->bplp) {
        cfp->bplp = plp->next;
        Config* from = plp->cfp;
        plp->cfp = cfp;
        plp->next = from->fplp;
        from->fplp = plp;
      }
    }
  }
}

namespace {
// Passes cfp's follow set on along its forward links; a configuration whose
// set grew and that is not waiting yet goes on the stack.
void pass_on(Grammar* g, Config* cfp, std::vector<Config*>* waiting) {
  cfp->status = COMPLETE;
  const FollowSet* from = cfp->fws;
  for (Plink* plp = cfp->fplp; plp; plp = plp->next) {
    Config* to = plp->cfp;
    // A set shared with another item grew with cfp's; a link to itself
    // (a ::= a) adds nothing.
    bool grew = to->fws == from ? to != cfp : FollowSet_union(g, to->fws, from);
    if (grew && to->status == COMPLETE) {
      to->status = INCOMPLETE;
      waiting->push_back(to);
    }
  }
}

// Chains every configuration through `order` in reverse postorder of a
// depth-first walk along the forward links, started from each configuration
// in state and list order; returns the first. Every configuration ends
// INCOMPLETE (COMPLETE marks one the walk has not reached yet).
Config* propagation_order(Grammar* g) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) cfp->status = COMPLETE;
  Config* first = nullptr;
  std::vector<std::pair<Config*, Plink*>> path;  // each with its next link to follow
  for (int i = 0; i < g->nState; i++) {
    for (Config* root = g->sorted[i]->cfp; root; root = root->next) {
      if (root->status != COMPLETE) continue;
      root->status = INCOMPLETE;
      path.push_back({root, root->fplp});
      while (!path.empty()) {
        Plink* plp = path.back().second;
        if (!plp) {
          Config* done = path.back().first;
          path.pop_back();
          done->order = first;
          first = done;
          continue;
        }
        path.back().second = plp->next;
        Config* to = plp->cfp;
        if (to->status == COMPLETE) {
          to->status = INCOMPLETE;
          path.push_back({to, to->fplp});
        }
      }
    }
  }
  return first;
}
}  // namespace

void FindFollowSets(Grammar* g) {
  std::vector<Config*> waiting;
  Config* next;
  for (Config* cfp = propagation_order(g); cfp; cfp = next) {
    next = cfp->order;
    pass_on(g, cfp, &waiting);
    while (!waiting.empty()) {
      Config* top = waiting.back();
      waiting.pop_back();
      pass_on(g, top, &waiting);
    }
  }

  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      cfp->fplp = nullptr;
      cfp->bplp = nullptr;  // also ends the order chained through the same field
    }
  }
  Plink_releaseAll();
  LookaheadSet_keepComplete(g);
}

}  // namespace vesk
