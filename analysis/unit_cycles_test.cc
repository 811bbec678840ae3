#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

struct CycleCase {
  const char* name;
  const char* grammar;
  const char* error;  // after "FILE:", or "" when no cycle is reported
};

const CycleCase kCycleCases[] = {
    // Precedence keeps the reduce by n2 ::= n2 on Z: X Z loops.
    {"self-loop kept by precedence", "%left Z.\ns ::= n2 Z.\nn2 ::= n2. [Z]\nn2 ::= X.\n",
     "3: These rules derive n2 from itself without input, so the parser can reduce by them forever: "
     "n2 ::= n2 (line 3).\n"},
    // The shift wins over n2 ::= n2 everywhere: the rule is never reduced.
    {"self-loop shadowed", "s ::= n2 Z.\nn2 ::= n2.\nn2 ::= X.\n", ""},
    // Two rules, one through an empty nonterminal whose empty rule
    // precedence keeps on Z; reported at the first rule of the cycle.
    {"cycle through an empty symbol", "%left Z.\ns ::= a Z.\na ::= b.\nb ::= a e.\nb ::= X.\ne ::= . [Z]\n",
     "3: These rules derive a from itself without input, so the parser can reduce by them forever: "
     "a ::= b (line 3), b ::= a e (line 4).\n"},
    // The same, but the shift of Z wins over the empty rule.
    {"cycle through an empty rule never reduced", "s ::= a Z.\na ::= b.\nb ::= a e.\nb ::= X.\ne ::= .\n", ""},
    // Left recursion reads input on each round.
    {"left recursion", "s ::= l.\nl ::= l X.\nl ::= X.\n", ""},
    // a ::= a e needs e empty, and e's empty rule is never reduced.
    {"empty rule shadowed", "s ::= a Z.\na ::= a e.\na ::= X.\ne ::= Z.\ne ::= .\n", ""},
};

TEST(UnitCycles, ReportedWithTheCycleWhenTheTablesKeepIt) {
  for (const CycleCase& c : kCycleCases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStderr();
    Grammar* g = AnalyseGrammar(c.grammar);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string head = std::string(g->filename) + ":";
    size_t at = err.find("These rules derive");
    if (*c.error == 0) {
      EXPECT_EQ(at, std::string::npos) << err;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << err;
    size_t line = err.rfind(head, at);
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(err.substr(line + head.size(), err.find('\n', at) + 1 - line - head.size()), c.error);
    EXPECT_GE(g->errorCnt, 1);
  }
}

}  // namespace
}  // namespace vesk::testing
