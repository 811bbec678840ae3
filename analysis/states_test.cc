// LR(0) states: numbering and contents, successor grouping, compound
// symbols, the start-symbol and "has no rules" diagnostics, long chains.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/test_probe.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

using Items_t = std::vector<std::string>;

const char* const kWorked =
    "s ::= e.\n"
    "e ::= e PLUS t.\n"
    "e ::= t.\n"
    "t ::= ID.\n";

TEST(States, WorkedExampleNumbersAndContents) {
  Grammar* g = AnalyseGrammar(kWorked, true, false);
  ASSERT_EQ(g->nState, 6);
  const std::vector<Items_t> want = {
      {"s ::= * e", "e ::= * e PLUS t", "e ::= * t", "t ::= * ID"},
      {"s ::= e *", "e ::= e * PLUS t"},
      {"e ::= e PLUS * t", "t ::= * ID"},
      {"e ::= e PLUS t *"},
      {"t ::= ID *"},
      {"e ::= t *"},
  };
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(g->sorted[i]->statenum, i);
    EXPECT_EQ(AllItems(g->sorted[i]), want[i]) << "state " << i;
  }
  EXPECT_EQ(Items(g->sorted[0]->bp, true), Items_t({"s ::= * e"}));
  EXPECT_EQ(Items(g->sorted[2]->bp, true), Items_t({"e ::= e PLUS * t"}));
  // The shift on ID from state 0 reuses state 4.
  Grammar* u = AnalyseGrammar(kWorked, false, false);
  std::vector<std::string> lines = ActionLines(u, u->sorted[0]);
  EXPECT_EQ(lines, Items_t({"ID SHIFT 4", "s ACCEPT", "e SHIFT 1", "t SHIFT 5"}));
  EXPECT_EQ(ActionLines(u, u->sorted[2]), Items_t({"ID SHIFT 4", "t SHIFT 3"}));
}

// After state 0, the closure of "s ::= A * x" adds x's three rules at their
// start. The state keeps the first one (the group's representative, which
// carries the set and the links) and the complete one, and still lists all.
TEST(States, ExpandedStateKeepsOneItemPerClosureGroup) {
  Grammar* g = AnalyseGrammar(
      "s ::= A x.\n"
      "x ::= B.\n"
      "x ::= C x.\n"
      "x ::= .\n",
      false, false);
  State* stp = StateByBasis(g, "s ::= A * x");
  ASSERT_NE(stp, nullptr);
  EXPECT_EQ(AllItems(stp), Items_t({"s ::= A * x", "x ::= * B", "x ::= * C x", "x ::= *"}));
  // x's first rule in its list is the newest, the empty one.
  EXPECT_EQ(Items(stp->cfp, false), Items_t({"s ::= A * x", "x ::= *"}));
  State* after = StateByBasis(g, "x ::= C * x");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(AllItems(after), Items_t({"x ::= * B", "x ::= * C x", "x ::= C * x", "x ::= *"}));
  EXPECT_EQ(Items(after->cfp, false), Items_t({"x ::= C * x", "x ::= *"}));

  // Two groups whose rules alternate in the file: the full list interleaves
  // them, and each keeps its newest rule's item.
  g = AnalyseGrammar(
      "s ::= A x.\n"
      "s ::= A y.\n"
      "x ::= B.\n"
      "y ::= C.\n"
      "x ::= D.\n",
      false, false);
  stp = StateByBasis(g, "s ::= A * x");
  ASSERT_NE(stp, nullptr);
  EXPECT_EQ(AllItems(stp),
            Items_t({"s ::= A * x", "s ::= A * y", "x ::= * B", "y ::= * C", "x ::= * D"}));
  EXPECT_EQ(Items(stp->cfp, false), Items_t({"s ::= A * x", "s ::= A * y", "y ::= * C", "x ::= * D"}));
}

TEST(States, GroupsBySymbolAndNumbersDepthFirst) {
  Grammar* g = AnalyseGrammar(
      "s ::= a X.\n"
      "s ::= b Y.\n"
      "s ::= a Z.\n"
      "a ::= W.\n"
      "b ::= W.\n",
      false, false);
  ASSERT_EQ(g->nState, 7);
  const std::vector<Items_t> basis = {
      {"s ::= * a X", "s ::= * b Y", "s ::= * a Z"},
      {"s ::= a * X", "s ::= a * Z"},
      {"s ::= a X *"},
      {"s ::= a Z *"},
      {"s ::= b * Y"},
      {"s ::= b Y *"},
      {"a ::= W *", "b ::= W *"},
  };
  for (int i = 0; i < 7; i++)
    EXPECT_EQ(Items(g->sorted[i]->bp, true), basis[i]) << "state " << i;
  EXPECT_EQ(g->nConflict, 0);
}

TEST(States, ClassesWithTheSameMembersShareASuccessor) {
  Grammar* g = AnalyseGrammar(
      "s ::= A|B C.\n"
      "s ::= A|B D.\n",
      false, false);
  ASSERT_EQ(g->nState, 4);
  EXPECT_EQ(Items(g->sorted[1]->bp, true),
            Items_t({"s ::= A|B * C", "s ::= A|B * D"}));
  EXPECT_EQ(ActionLines(g, g->sorted[0]),
            Items_t({"A SHIFT 1", "B SHIFT 1", "s ACCEPT"}));
}

TEST(States, ClosureItemOncePerStateWithUnitedFollowSet) {
  Grammar* g = AnalyseFollowSets(
      "s ::= x A.\n"
      "s ::= x B.\n"
      "x ::= C.\n",
      false);
  Config* cfp = ConfigByItem(g->sorted[0], "x ::= * C");
  ASSERT_NE(cfp, nullptr);
  EXPECT_EQ(FollowNames(g, cfp->fws), Items_t({"A", "B"}));
  int n = 0;
  for (Config* c = g->sorted[0]->cfp; c; c = c->next) n += ItemText(c->rp, c->dot) == "x ::= * C";
  EXPECT_EQ(n, 1);
  for (Config* c = g->sorted[0]->bp; c; c = c->bp)
    EXPECT_TRUE(FollowSet_has(c->fws, 0)) << ItemText(c->rp, c->dot);
}

struct DiagCase {
  const char* name;
  const char* grammar;
  int errors;
  std::vector<std::string> messages;  // each after "file:"
};

TEST(States, Diagnostics) {
  const std::vector<DiagCase> cases = {
      // Each message names the line of the declaration or of the first use,
      // once per symbol, with a note on how to mend it.
      {"undeclared start symbol",
       "s ::= A.\n%start_symbol nosuch\n",
       1,
       {"2: The specified start symbol \"nosuch\" is not in a nonterminal of "
        "the grammar.  \"s\" will be used as the start symbol instead."}},
      {"start symbol on right-hand sides",
       "s ::= X.\ns ::= s s X.\ns ::= Y s.\n",
       1,
       {"2: The start symbol \"s\" occurs on the right-hand side of a rule. "
        "This will result in a parser which does not work properly.",
        "2: note: a new first rule \"start ::= s.\" makes \"start\" the start symbol, and "
        "\"s\" may then appear on any right-hand side."}},
      {"start symbol on a right-hand side, the name start taken",
       "start ::= start X.\nstart ::= Y.\n",
       1,
       {"1: The start symbol \"start\" occurs on the right-hand side of a rule. "
        "This will result in a parser which does not work properly.",
        "1: note: a new first rule \"start_ ::= start.\" makes \"start_\" the start symbol, "
        "and \"start\" may then appear on any right-hand side."}},
      {"nonterminal without rules in three states",
       "s ::= A\nn. {}\ns ::= B n. {}\ns ::= C n. {}\ns ::= error D.\n",
       1,
       {"2: Nonterminal \"n\" has no rules.",
        "2: note: give \"n\" a rule (\"n ::= ...\"), or write it in upper case if it is a "
        "terminal."}},
      {"two nonterminals without rules",
       "s ::= A m.\ns ::= n m.\n",
       2,
       {"2: Nonterminal \"n\" has no rules.",
        "2: note: give \"n\" a rule (\"n ::= ...\"), or write it in upper case if it is a "
        "terminal.",
        "1: Nonterminal \"m\" has no rules.",
        "1: note: give \"m\" a rule (\"m ::= ...\"), or write it in upper case if it is a "
        "terminal."}},
  };
  for (const DiagCase& c : cases) {
    ::testing::internal::CaptureStderr();
    Grammar* g = AnalyseGrammar(c.grammar);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g->errorCnt, c.errors) << c.name;
    std::string want;
    for (const std::string& m : c.messages)
      want += std::string(g->filename) + ":" + m + "\n";
    EXPECT_EQ(err, want) << c.name;
  }
}

TEST(States, StartSymbolWithoutRulesGivesEmptyStartState) {
  ::testing::internal::CaptureStderr();
  Grammar* g = AnalyseGrammar("%start_symbol n\n%type n {int}\ns ::= A.\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_GE(g->nState, 1);
  EXPECT_EQ(g->sorted[0]->bp, nullptr);
  EXPECT_EQ(g->sorted[0]->cfp, nullptr);
  EXPECT_NE(err.find("This rule can not be reduced."), std::string::npos);
  EXPECT_EQ(err.find("start symbol"), std::string::npos);
}

TEST(States, LongChainOfStates) {
  // 100 rules of 1000 symbols each, the last being the next rule's
  // left-hand side: each new state is found while its predecessor is being
  // expanded, a chain of about 100000 states.
  const int rules = 100, len = 999;
  std::string text;
  for (int r = 0; r < rules; r++) {
    text += r == 0 ? "s ::=" : "x" + std::to_string(r) + " ::=";
    for (int i = 0; i < len; i++) text += " A";
    if (r + 1 < rules) text += " x" + std::to_string(r + 1);
    text += ".\n";
  }
  Grammar* g = AnalyseGrammar(text, true, false);
  // Per rule: 999 states of the shifts on A, and the goto on the next rule's
  // left-hand side; the last rule has no goto.
  ASSERT_EQ(g->nState, 1 + rules * len + (rules - 1));
  State* last = g->sorted[g->nState - 1];
  EXPECT_EQ(last->statenum, g->nState - 1);
  EXPECT_EQ(ItemText(last->bp->rp, -1).substr(0, 7), "x99 ::=");
  EXPECT_EQ(g->nConflict, 0);
  EXPECT_EQ(g->errorCnt, 0);
}

}  // namespace
}  // namespace vesk::testing
