// Actions: conflict resolution by precedence and associativity, the
// conflict count, the action order and the unreducible-rule report.
#include <gtest/gtest.h>

#include "analysis/actions.h"
#include "analysis/test_probe.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

using Names = std::vector<std::string>;

// The action types (and targets) on `look` in the state whose basis begins
// with `basis`, in list order, after FindActions (no compression).
Names ActionsOn(Grammar* g, const std::string& basis, const std::string& look) {
  State* stp = StateByBasis(g, basis);
  if (!stp) return {"<no state " + basis + ">"};
  Names v;
  for (Action* ap = stp->ap; ap; ap = ap->next)
    if (look == ap->sp->name) v.push_back(TypeName(ap->type));
  return v;
}

struct PrecCase {
  const char* name;
  const char* grammar;
  const char* basis;
  const char* look;
  Names types;
  int conflicts;  // of the whole grammar
};

const char* const kPlus = "s ::= e.\ne ::= e PLUS e.\ne ::= ID.\n";
const char* const kTwoLevels =
    "%left PLUS.\n%left TIMES.\n"
    "s ::= e.\ne ::= e PLUS e.\ne ::= e TIMES e.\ne ::= ID.\n";
const char* const kTwoReduces =
    "s ::= a X.\ns ::= b X.\ns ::= X X W.\na ::= X.\nb ::= X.\n";

TEST(Resolution, PrecedenceCases) {
  const std::string left = std::string("%left PLUS.\n") + kPlus;
  const std::string right = std::string("%right PLUS.\n") + kPlus;
  const std::string nonassoc = std::string("%nonassoc PLUS.\n") + kPlus;
  const std::string nonassoc2 = std::string("%nonassoc X.\n") + kTwoReduces;
  const std::string left2 = std::string("%left X.\n") + kTwoReduces;
  const std::vector<PrecCase> cases = {
      {"left: the reduce wins", left.c_str(), "e ::= e PLUS e *", "PLUS",
       {"SH_RESOLVED", "REDUCE"}, 0},
      {"right: the shift wins", right.c_str(), "e ::= e PLUS e *", "PLUS",
       {"SHIFT", "RD_RESOLVED"}, 0},
      {"non-associative: an error", nonassoc.c_str(), "e ::= e PLUS e *",
       "PLUS", {"ERROR", "REDUCE"}, 0},
      {"no precedence at all", kPlus, "e ::= e PLUS e *", "PLUS",
       {"SHIFT", "SRCONFLICT"}, 1},
      {"shift of higher precedence", kTwoLevels, "e ::= e PLUS e *", "TIMES",
       {"SHIFT", "RD_RESOLVED"}, 0},
      {"rule of higher precedence", kTwoLevels, "e ::= e TIMES e *", "PLUS",
       {"SH_RESOLVED", "REDUCE"}, 0},
      {"rule without precedence symbol",
       "%left PLUS.\ns ::= e.\ne ::= e o e.\no ::= PLUS.\ne ::= ID.\n",
       "e ::= e o e *", "PLUS", {"SHIFT", "SRCONFLICT"}, 1},
      {"reduce/reduce without precedence",
       "s ::= a.\ns ::= b.\na ::= X.\nb ::= X.\n", "a ::= X *", "$",
       {"REDUCE", "RRCONFLICT"}, 1},
      {"reduce/reduce, the later rule higher",
       "%left P.\n%left Q.\ns ::= a.\ns ::= b.\na ::= X. [P]\nb ::= X. [Q]\n",
       "a ::= X *", "$", {"RD_RESOLVED", "REDUCE"}, 0},
      {"reduce/reduce, the earlier rule higher",
       "%left P.\n%left Q.\ns ::= a.\ns ::= b.\na ::= X. [Q]\nb ::= X. [P]\n",
       "a ::= X *", "$", {"REDUCE", "RD_RESOLVED"}, 0},
      {"reduce/reduce of equal precedence",
       "%left P.\ns ::= a.\ns ::= b.\na ::= X. [P]\nb ::= X. [P]\n",
       "a ::= X *", "$", {"REDUCE", "RRCONFLICT"}, 1},
      {"three reduces", "s ::= a.\ns ::= b.\ns ::= c.\na ::= X.\nb ::= X.\nc ::= X.\n",
       "a ::= X *", "$", {"REDUCE", "RRCONFLICT", "RRCONFLICT"}, 2},
      {"one shift, two reduces", kTwoReduces, "s ::= X * X W", "X",
       {"SHIFT", "SRCONFLICT", "SRCONFLICT"}, 2},
      {"non-associative shift, two reduces",
       nonassoc2.c_str(), "s ::= X * X W",
       "X", {"ERROR", "REDUCE", "RRCONFLICT"}, 1},
      {"left: a lost shift leaves the reduces to themselves",
       left2.c_str(), "s ::= X * X W", "X",
       {"SH_RESOLVED", "REDUCE", "RRCONFLICT"}, 1},
      {"two shifts on one terminal", "s ::= A|B C.\ns ::= A D.\n", "s ::= * A|B C",
       "A", {"SHIFT", "SSCONFLICT"}, 1},
  };
  for (const PrecCase& c : cases) {
    ::testing::internal::CaptureStderr();
    Grammar* g = AnalyseGrammar(c.grammar, false, false);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ActionsOn(g, c.basis, c.look), c.types) << c.name;
    EXPECT_EQ(g->nConflict, c.conflicts) << c.name;
  }
}

TEST(Resolution, PairsOutsideTheTableStayUnchanged) {
  // Actions refer to records in the arena.
  Symbol& s = *arena_new<Symbol>();
  s.prec = 1;
  s.assoc = NONE;
  Rule& r = *arena_new<Rule>();
  r.precSym = &s;
  State& st = *arena_new<State>();
  struct Pair {
    ActionType a, b;
  };
  const std::vector<Pair> pairs = {
      {SHIFT, ACCEPT},       {ERROR, REDUCE},      {SH_RESOLVED, REDUCE},
      {RD_RESOLVED, REDUCE}, {SRCONFLICT, REDUCE}, {SSCONFLICT, SHIFT},
      {REDUCE, RRCONFLICT},  {REDUCE, RD_RESOLVED},
  };
  for (const Pair& p : pairs) {
    Action a, b;
    a.sp = &s;
    b.sp = &s;
    a.type = p.a;
    b.type = p.b;
    if (p.a == SHIFT || p.a == ERROR || p.a == SSCONFLICT || p.a == SH_RESOLVED)
      a.x.stp = &st;
    else
      a.x.rp = &r;
    b.x.rp = &r;
    EXPECT_EQ(resolve_conflict(&a, &b), 0) << TypeName(p.a) << "/" << TypeName(p.b);
    EXPECT_EQ(a.type, p.a);
    EXPECT_EQ(b.type, p.b);
  }
}

TEST(Actions, ShiftAndAcceptOnTheStartSymbolInStateZero) {
  ::testing::internal::CaptureStderr();
  Grammar* g = AnalyseGrammar("s ::= s X.\ns ::= Y.\n", false, false);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g->errorCnt, 1);  // the start symbol on a right-hand side
  Names types;
  for (Action* ap = g->sorted[0]->ap; ap; ap = ap->next)
    if (std::string(ap->sp->name) == "s") types.push_back(TypeName(ap->type));
  EXPECT_EQ(types, Names({"SHIFT", "ACCEPT"}));
  EXPECT_EQ(g->nConflict, 0);
}

TEST(Actions, OrderWithinAState) {
  // Lookahead index, then type, then rule position, then the action created
  // later first: of the two shifts on A the later successor group's comes
  // first and keeps SHIFT; after the re-sort that moves the default to the
  // end, the reduce of the later rule comes first among equal conflicts.
  Grammar* g = AnalyseGrammar(
      "s ::= x A.\ns ::= y A.\ns ::= A|B C.\ns ::= A D.\ns ::= z E.\n"
      "x ::= .\ny ::= .\nz ::= .\n",
      true, false);
  auto num = [&](const char* basis) {
    State* stp = StateByBasis(g, basis);
    return stp ? std::to_string(stp->statenum) : std::string("?");
  };
  std::string viaClass = num("s ::= A|B * C"), viaA = num("s ::= A * D");
  EXPECT_EQ(viaClass, "5");
  EXPECT_EQ(viaA, "7");
  EXPECT_EQ(ActionLines(g, g->sorted[0]),
            Names({"A SHIFT " + viaA, "A SSCONFLICT " + viaClass,
                   "A SRCONFLICT r6", "A SRCONFLICT r5", "B SHIFT " + viaClass,
                   "s ACCEPT", "x SHIFT " + num("s ::= x * A"),
                   "y SHIFT " + num("s ::= y * A"), "z SHIFT " + num("s ::= z * E"),
                   "{default} REDUCE r7"}));
  EXPECT_EQ(g->nConflict, 3);
}

TEST(Actions, UnreducibleRuleReportedAtItsLine) {
  ::testing::internal::CaptureStderr();
  Grammar* g = AnalyseGrammar(
      "s ::= a X.\n"
      "s ::= b X.\n"
      "a ::= Y.\n"
      "b ::= Y.\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(g->nConflict, 1);
  EXPECT_EQ(g->errorCnt, 1);
  EXPECT_EQ(err, std::string(g->filename) + ":4: This rule can not be reduced.\n\n");
}

}  // namespace
}  // namespace vesk::testing
