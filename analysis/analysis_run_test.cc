// Whole runs: the statistics of an analysed grammar, the conflict summary
// and the unreducible-rule report, with their exit statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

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

bool NodeOnPath() {
  return std::system("node --version >/dev/null 2>&1") == 0;
}

TEST(AnalysisRun, NonAssociativeChainIsASyntaxErrorInTheParser) {
  // After e EQ e a further EQ is an error. Compression must keep that, and
  // without compression the reduce left beside the error must not hide it.
  if (!NodeOnPath()) GTEST_SKIP() << "node is not installed";
  for (std::vector<std::string> args : {std::vector<std::string>{"-q", "gram.y"},
                                        std::vector<std::string>{"-q", "-c", "gram.y"}}) {
    SCOPED_TRACE(args[1]);
    std::string dir = MakeTempDir();
    WriteFile(dir + "/gram.y",
              "%nonassoc EQ.\n"
              "%syntax_error { throw new SyntaxError('bad ' + this.tokenName(yymajor)); }\n"
              "s ::= e.\ne ::= e EQ e.\ne ::= LP e RP.\ne ::= ID.\n");
    RunResult r = RunVesk(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    WriteFile(dir + "/run.js",
              "const P = require('./gram.js');\n"
              "for (const input of ['ID EQ ID', 'LP ID EQ ID RP EQ ID', 'ID EQ ID EQ ID',\n"
              "                     'ID EQ LP ID EQ ID RP EQ ID']) {\n"
              "  const p = new P();\n"
              "  let res = 'ok';\n"
              "  try {\n"
              "    for (const w of input.split(' ')) p.parse(P[w], w);\n"
              "    p.parse(0);\n"
              "  } catch (e) { res = e.message; }\n"
              "  console.log(input + ': ' + res);\n"
              "}\n");
    std::string cmd = "cd '" + dir + "' && node run.js > out.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(dir + "/out.txt");
    EXPECT_EQ(ReadFile(dir + "/out.txt"),
              "ID EQ ID: ok\n"
              "LP ID EQ ID RP EQ ID: ok\n"
              "ID EQ ID EQ ID: bad EQ\n"
              "ID EQ LP ID EQ ID RP EQ ID: bad EQ\n");
  }
}

}  // namespace
}  // namespace vesk::testing
