// Whole runs: the statistics of an analysed grammar, the conflict summary
// and the unreducible-rule report, with their exit statuses.
#include <gtest/gtest.h>

#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

RunResult RunOn(const std::string& grammar, const std::vector<std::string>& opts) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/gram.y", grammar);
  std::vector<std::string> args = opts;
  args.push_back("gram.y");
  return RunVesk(args, dir);
}

TEST(AnalysisRun, StatisticsOfTheWorkedExample) {
  RunResult r = RunOn("s ::= e.\ne ::= e PLUS t.\ne ::= t.\nt ::= ID.\n", {"-s"});
  // Three states remain; their rows pack into 7 slots: state 0's nonterminal
  // row at 0..2, state 2's terminal row at 3..4, the equal terminal rows of
  // states 0 and 1 share slot 6, state 1's nonterminal row takes slot 5.
  EXPECT_EQ(r.out,
            "Parser statistics:\n"
            "  terminal symbols...................     3\n"
            "  non-terminal symbols...............     4\n"
            "  total symbols......................     7\n"
            "  rules..............................     4\n"
            "  states.............................     3\n"
            "  conflicts..........................     0\n"
            "  action table entries...............     7\n"
            "  total table size (bytes)...........     0\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(AnalysisRun, TwoConflicts) {
  RunResult r = RunOn(
      "s ::= e.\ns ::= f.\ne ::= e PLUS e.\ne ::= ID.\nf ::= f MINUS f.\nf ::= NUM.\n",
      {});
  EXPECT_EQ(r.err, "2 parsing conflicts.\n");
  EXPECT_EQ(r.status, 1);
}

TEST(AnalysisRun, UnreducibleRuleAtItsLine) {
  RunResult r = RunOn("s ::= a X.\ns ::= b X.\na ::= Y.\nb ::=\n  Y.\n", {"-q"});
  EXPECT_EQ(r.err,
            "gram.y:5: This rule can not be reduced.\n\n"
            "1 parsing conflicts.\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
}  // namespace vesk::testing
