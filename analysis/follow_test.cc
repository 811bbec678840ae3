// Follow-set propagation: the worked example, two predecessors, cycles.
#include <gtest/gtest.h>

#include <algorithm>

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
  Grammar* g = AnalyseFollowSets("s ::= e.\ne ::= e PLUS t.\ne ::= t.\nt ::= ID.\n", true);
  EXPECT_EQ(FollowOf(g, "e ::= t *", "e ::= t *"), Names({"$", "PLUS"}));
  EXPECT_EQ(FollowOf(g, "t ::= ID *", "t ::= ID *"), Names({"$", "PLUS"}));
  EXPECT_EQ(FollowOf(g, "e ::= e PLUS t *", "e ::= e PLUS t *"),
            Names({"$", "PLUS"}));
  EXPECT_EQ(FollowOf(g, "s ::= e *", "s ::= e *"), Names({"$"}));
}

TEST(FollowSets, TerminalsOverManyWordsOfASet) {
  // x is followed by three of 200 terminals, far apart, so that its kept
  // set has words with no terminal between those with one; y by all 200.
  std::string text;
  Names all, some;
  for (int t = 0; t < 200; t++) {
    const std::string name = "T" + std::to_string(t);
    text += "s ::= y " + name + ".\n";
    all.push_back(name);
    if (t == 3 || t == 130 || t == 199) {
      text += "s ::= x " + name + ".\n";
      some.push_back(name);
    }
  }
  text += "x ::= E.\ny ::= F.\n";
  auto sorted = [](Names v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  for (int denseWords : {16, 0}) {  // bit sets, lists of words
    Grammar* g = AnalyseFollowSets(text, true, denseWords);
    ASSERT_EQ(g->errorCnt, 0);
    EXPECT_EQ(sorted(FollowOf(g, "x ::= E *", "x ::= E *")), sorted(some)) << denseWords;
    EXPECT_EQ(sorted(FollowOf(g, "y ::= F *", "y ::= F *")), sorted(all)) << denseWords;
  }
}

TEST(FollowSets, UnionOverTwoPredecessors) {
  Grammar* g = AnalyseFollowSets("s ::= A x B.\ns ::= C x D.\nx ::= E.\n", true);
  EXPECT_EQ(FollowOf(g, "x ::= E *", "x ::= E *"), Names({"B", "D"}));
  FindActions(g);
  EXPECT_EQ(g->nConflict, 0);
}

// The items at the start of x's rules share one set in the state after C.
// That state is built from s ::= A t B first and reached again from the later
// state of u ::= * t H, so H arrives only after the first walk has passed
// it; every rule of x must still pass it on to its own successors.
TEST(FollowSets, EveryRuleOfANonterminalPassesItOn) {
  Grammar* g = AnalyseFollowSets(
      "s ::= A t B.\ns ::= D u.\nu ::= t H.\nt ::= C x.\n"
      "x ::= E.\nx ::= F G.\nx ::= J x.\n",
      true);
  EXPECT_EQ(FollowOf(g, "x ::= E *", "x ::= E *"), Names({"B", "H"}));
  EXPECT_EQ(FollowOf(g, "x ::= F G *", "x ::= F G *"), Names({"B", "H"}));
  EXPECT_EQ(FollowOf(g, "x ::= J x *", "x ::= J x *"), Names({"B", "H"}));
}

TEST(FollowSets, CyclesThroughRecursionTerminate) {
  Grammar* g = AnalyseFollowSets(
      "s ::= l.\n"
      "l ::= l ITEM.\n"
      "l ::= p.\n"
      "p ::= LP l RP.\n"
      "p ::= ITEM.\n",
      true);
  EXPECT_EQ(FollowOf(g, "p ::= ITEM *", "p ::= ITEM *"),
            Names({"$", "ITEM", "RP"}));
  EXPECT_EQ(FollowOf(g, "l ::= l ITEM *", "l ::= l ITEM *"),
            Names({"$", "ITEM", "RP"}));
  FindActions(g);
  EXPECT_EQ(g->nConflict, 0);
}

// What is read no more is handed back: every link and the follow sets of
// incomplete configurations once the sets are final, the rest once the
// reduce actions are made.
TEST(FollowSets, LinksAndSetsHandedBackAfterLastUse) {
  Grammar* g = AnalyseFollowSets("s ::= e.\ne ::= e PLUS t.\ne ::= t.\nt ::= ID.\n", true);
  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      EXPECT_EQ(cfp->fplp, nullptr);
      EXPECT_EQ(cfp->bplp, nullptr);
      EXPECT_EQ(cfp->fws != nullptr, cfp->dot == cfp->rp->nrhs);
    }
  }
  FindActions(g);
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) EXPECT_EQ(cfp->fws, nullptr);
}

}  // namespace
}  // namespace vesk::testing
