// Follow-set propagation: backward links become forward links, and follow
// sets flow along the forward links until nothing changes.
#include <vector>

#include "analysis/analysis.h"
#include "analysis/configlist.h"
#include "analysis/lookahead_set.h"
#include "core/tables.h"

namespace vesk {

// Note on the propagation order.
// The follow sets that result are the least fixpoint of the link equations,
// which does not depend on the order in which configurations pass their sets
// on. Instead of whole passes over every configuration until a pass changes
// nothing, one walk visits every configuration in state and list order, and
// a configuration that has already passed its set on and whose set grows
// again goes on a stack; after each configuration of the walk the stack is
// worked off, newest first, before the walk goes on. `status` is INCOMPLETE
// exactly while a configuration waits (not yet walked, or on the stack). A
// long chain of links then costs work in proportion to its length rather than
// one full pass per step, and the stack stays a few dozen entries deep where
// a list of all the configurations waiting for another pass held a third of
// them.
//
// Note on handing memory back.
// Once the sets are final no link is read again, and of the follow sets only
// those of complete configurations are (by FindActions, which hands those
// back in turn). FindLinks turns each backward link into the forward link
// instead of making a second cell, so the backward lists end empty, and
// FindFollowSets ends by handing back every link and every other follow set
// (their fields become null). The memory goes back to the allocator, where
// the actions made next find it: the largest grammars need about half their
// memory for links and sets, which would otherwise stay in use to the end.

// Note on shared follow sets.
// An item whose dot has moved (rule, dot > 0) gets no lookaheads of its own,
// so it gets no set while the states are built (a null fws is empty) and
// FindLinks makes or shares one:
// its follow set is the union of the sets of the items it was shifted from,
// one per predecessor of its state. When there is only one, its set equals
// that item's set at every step of the propagation, so the two share one
// set instead of copying: about 40% of all items on large grammars. A shared
// link A -> B (B.fws == A.fws) needs no union; B only has to pass its set on
// again whenever A does, which happens exactly when the set grew.
// Such sharing cannot close a loop: sharing follows one rule with the dot
// moving forward, a link into an item with a smaller dot of the same rule
// would be a closure link into its dot-0 item in the same state, and a state
// whose every incoming transition is the one shift of such a chain could not
// be reached from the start state (each predecessor of a state gives each
// of its basis items a link). So every shared link between two items leads
// from an item to one that takes its set from it alone; the only other link
// with the same set at both ends is an item's link to itself.
namespace {
std::vector<Config*> sharePath;

// Gives every item of a state without a set its set: the set of the item it
// was shifted from when that is its only backward link, else a new one.
void make_sets(State* stp) {
  for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    Config* c = cfp;
    sharePath.clear();
    // The dot falls by one at each step, so the walk ends.
    while (!c->fws && c->bplp && !c->bplp->next) {
      sharePath.push_back(c);
      c = c->bplp->cfp;
    }
    if (!c->fws) c->fws = LookaheadSet_new();
    for (Config* shared : sharePath) shared->fws = c->fws;
  }
}
}  // namespace

void FindLinks(Grammar* g) {
  // The state table was read last by State_arrayof; its memory goes before
  // the sets are made.
  States_reset();
  for (int i = 0; i < g->nState; i++) make_sets(g->sorted[i]);
  sharePath.clear();
  sharePath.shrink_to_fit();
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
void pass_on(Config* cfp, std::vector<Config*>* waiting) {
  cfp->status = COMPLETE;
  for (Plink* plp = cfp->fplp; plp; plp = plp->next) {
    Config* to = plp->cfp;
    // A set shared with another item grew with cfp's; a link to itself
    // (a ::= a) adds nothing.
    bool grew = to->fws == cfp->fws
                    ? to != cfp
                    : LookaheadSet_union(to->fws, LookaheadSet_bits(cfp->fws));
    if (grew && to->status == COMPLETE) {
      to->status = INCOMPLETE;
      waiting->push_back(to);
    }
  }
}
}  // namespace

void FindFollowSets(Grammar* g) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) cfp->status = INCOMPLETE;
  std::vector<Config*> waiting;
  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      pass_on(cfp, &waiting);
      while (!waiting.empty()) {
        Config* next = waiting.back();
        waiting.pop_back();
        pass_on(next, &waiting);
      }
    }
  }

  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      cfp->fplp = nullptr;
      cfp->bplp = nullptr;
    }
  }
  Plink_releaseAll();
  LookaheadSet_keepComplete(g);
}

}  // namespace vesk
