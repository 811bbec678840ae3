// Follow-set propagation: the worked example, two predecessors, cycles.
#include <gtest/gtest.h>

#include "analysis/test_probe.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

using Names = std::vector<std::string>;

Names FollowOf(Grammar* g, const std::string& basis, const std::string& item) {
  State* stp = StateByBasis(g, basis);
  if (!stp) return {"<no state " + basis + ">"};
  Config* cfp = ConfigByItem(stp, item);
  if (!cfp) return {"<no item " + item + ">"};
  return FollowNames(g, cfp->fws);
}

TEST(FollowSets, WorkedExample) {
  Grammar* g = AnalyseGrammar(
      "s ::= e.\ne ::= e PLUS t.\ne ::= t.\nt ::= ID.\n", false, false);
  EXPECT_EQ(FollowOf(g, "e ::= t *", "e ::= t *"), Names({"$", "PLUS"}));
  EXPECT_EQ(FollowOf(g, "t ::= ID *", "t ::= ID *"), Names({"$", "PLUS"}));
  EXPECT_EQ(FollowOf(g, "e ::= e PLUS t *", "e ::= e PLUS t *"),
            Names({"$", "PLUS"}));
  EXPECT_EQ(FollowOf(g, "s ::= e *", "s ::= e *"), Names({"$"}));
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next)
      EXPECT_EQ(cfp->stp, g->sorted[i]);
}

TEST(FollowSets, UnionOverTwoPredecessors) {
  Grammar* g = AnalyseGrammar(
      "s ::= A x B.\ns ::= C x D.\nx ::= E.\n", false, false);
  EXPECT_EQ(FollowOf(g, "x ::= E *", "x ::= E *"), Names({"B", "D"}));
  EXPECT_EQ(g->nConflict, 0);
}

TEST(FollowSets, CyclesThroughRecursionTerminate) {
  Grammar* g = AnalyseGrammar(
      "s ::= l.\n"
      "l ::= l ITEM.\n"
      "l ::= p.\n"
      "p ::= LP l RP.\n"
      "p ::= ITEM.\n",
      false, false);
  EXPECT_EQ(FollowOf(g, "p ::= ITEM *", "p ::= ITEM *"),
            Names({"$", "ITEM", "RP"}));
  EXPECT_EQ(FollowOf(g, "l ::= l ITEM *", "l ::= l ITEM *"),
            Names({"$", "ITEM", "RP"}));
  EXPECT_EQ(g->nConflict, 0);
}

}  // namespace
}  // namespace vesk::testing
