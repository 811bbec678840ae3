// Follow-set propagation: backward links become forward links, and follow
// sets flow along the forward links until nothing changes.
#include <vector>

#include "analysis/analysis.h"
#include "analysis/configlist.h"
#include "analysis/lookahead_set.h"

namespace vesk {

// Note on the propagation order.
// The follow sets that result are the least fixpoint of the link equations,
// which does not depend on the order in which configurations pass their sets
// on. Instead of whole passes over every configuration until a pass changes
// nothing, the configurations waiting to pass their set on are kept in
// rounds: the first round is every configuration in state and list order, and
// each later round holds only the configurations whose set grew in the round
// before and which were not already waiting. `status` is INCOMPLETE exactly
// while a configuration waits. A long chain of links then costs work in
// proportion to its length rather than one full pass per step.

void FindLinks(Grammar* g) {
  for (int i = 0; i < g->nState; i++) {
    State* stp = g->sorted[i];
    for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) cfp->stp = stp;
  }
  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      for (Plink* plp = cfp->bplp; plp; plp = plp->next)
        Plink_add(&plp->cfp->fplp, cfp);
    }
  }
}

void FindFollowSets(Grammar* g) {
  std::vector<Config*> round;
  std::vector<Config*> nextRound;
  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      cfp->status = INCOMPLETE;
      round.push_back(cfp);
    }
  }
  while (!round.empty()) {
    for (Config* cfp : round) {
      cfp->status = COMPLETE;
      for (Plink* plp = cfp->fplp; plp; plp = plp->next) {
        Config* to = plp->cfp;
        if (LookaheadSet_union(to->fws, LookaheadSet_bits(cfp->fws)) &&
            to->status == COMPLETE) {
          to->status = INCOMPLETE;
          nextRound.push_back(to);
        }
      }
    }
    round.swap(nextRound);
    nextRound.clear();
  }
}

}  // namespace vesk
