#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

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
    // l derives e l, so l alone: precedence makes the tables reduce the
    // empty e on X again after each e, and the stack grows without input.
    // The run never takes a goto on l, only on e.
    {"cycle that pushes an empty symbol before itself", "%left X.\n%left P.\ns ::= l.\nl ::= e l.\nl ::= X.\ne ::= . [P]\n",
     "4: These rules derive l from itself without input, so the parser can reduce by them forever: "
     "l ::= e l (line 4).\n"},
    // The same cycle, with the shift of X winning: the parser reads.
    {"cycle that pushes, shift wins", "%left P.\n%left X.\ns ::= l.\nl ::= e l.\nl ::= X.\ne ::= . [P]\n", ""},
    // x => x x => x, the second x made of z, y and y's empty rule. In the
    // state of x ::= x . x the default reductions push the empty x again
    // and again, and x ::= x x itself is never reduced.
    {"cycle through a rule never reduced", "s ::= x.\nx ::= z.\ny ::=.\nz ::= y.\nx ::= x x.\nz ::= B C.\n",
     "5: These rules derive x from itself without input, so the parser can reduce by them forever: "
     "x ::= x x (line 5).\n"},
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

// The plain reference: the parser itself, run from its start on every
// input of up to five tokens, as the generated parser runs its tables. A
// token whose reductions go on past a bound without reading it is a loop.
enum class Step { Read, Stop, Loop };

Step feedToken(const Grammar* g, std::vector<int>* stack, int t) {
  long work = 0;
  bool read = false;  // a shift-reduce took the token
  const Action* ap = FinalAction_forToken(g, g->sorted[stack->back()], t);
  for (;;) {
    if (!ap) return Step::Stop;
    const Rule* rp = nullptr;
    if (ap->type == SHIFT) {
      stack->push_back(ap->x.stp->statenum);
      if (read || ap->sp->index < g->nTerminal) return Step::Read;
      ap = FinalAction_forToken(g, g->sorted[stack->back()], t);
      continue;
    }
    if (ap->type == SHIFTREDUCE) {
      stack->push_back(-1);
      read |= ap->sp->index < g->nTerminal;
    } else if (ap->type != REDUCE) {
      return Step::Stop;  // accept or error
    }
    rp = ap->x.rp;
    if (++work > 20000 || stack->size() > 5000) return Step::Loop;
    if (rp->nrhs >= int(stack->size())) return Step::Stop;
    stack->resize(stack->size() - rp->nrhs);
    ap = FinalAction_on(g->sorted[stack->back()], rp->lhs->index);
  }
}

bool someInputLoops(const Grammar* g) {
  std::set<std::vector<int>> frontier{{0}};
  for (int length = 0; length < 5 && !frontier.empty(); length++) {
    std::set<std::vector<int>> next;
    for (const std::vector<int>& stack : frontier)
      for (int t = 0; t < g->nTerminal; t++) {
        std::vector<int> s = stack;
        const Step r = feedToken(g, &s, t);
        if (r == Step::Loop) return true;
        if (r == Step::Read && t != 0 && s.size() < 40 && next.size() < 4000) next.insert(s);
      }
    frontier = std::move(next);
  }
  return false;
}

// Whether some A derives A y, y not empty, with only nullable symbols
// before that A (l ::= e l X with e ::= .): a loop of such rules is no
// cycle of the check when y does not vanish in the tables (the parser's
// overflow stops it), so such grammars are left out whether y vanishes or
// not. A brute force over (nonterminal, something vanished before it,
// something left after it).
bool hasHiddenLeftRecursion(const Grammar* g) {
  std::vector<char> nullable(g->nSymbol, 0);
  for (bool more = true; more;) {
    more = false;
    for (const Rule* rp = g->rule; rp; rp = rp->next) {
      bool all = true;
      for (int i = 0; i < rp->nrhs; i++) all &= rp->rhs[i]->type == NONTERMINAL && nullable[rp->rhs[i]->index];
      if (all && !nullable[rp->lhs->index]) nullable[rp->lhs->index] = more = true;
    }
  }
  for (int a = g->nTerminal; a < g->nSymbol; a++) {
    std::set<std::vector<int>> seen;
    std::vector<std::vector<int>> work{{a, 0, 0}};
    while (!work.empty()) {
      const std::vector<int> at = work.back();
      work.pop_back();
      for (const Rule* rp = g->rule; rp; rp = rp->next) {
        if (rp->lhs->index != at[0]) continue;
        for (int i = 0; i < rp->nrhs; i++) {
          const Symbol* sp = rp->rhs[i];
          if (sp->type != NONTERMINAL) break;
          // Something after it, nullable or not: the tables may never
          // reduce the empty rule that makes it vanish.
          const bool rest = i + 1 < rp->nrhs;
          std::vector<int> to{sp->index, at[1] | (i > 0), at[2] | rest};
          if (to[0] == a && to[1] && to[2]) return true;
          if (seen.insert(to).second) work.push_back(to);
          if (!nullable[sp->index]) break;
        }
      }
    }
  }
  return false;
}

// Random small grammars with empty rules and precedence: whenever the
// parser loops on some input, the check reports it, unless the loop may
// come of a hidden left recursion.
TEST(UnitCycles, EveryLoopOfTheParserIsReported) {
  std::mt19937 rng(20270103);
  const char* const terminals[] = {"A", "B", "C"};
  const char* const nonterminals[] = {"x", "y", "z"};
  int loops = 0;
  for (int round = 0; round < 3000; round++) {
    std::string text = "%left A.\n%left B.\n%right C.\ns ::= x.\n";
    const int nRules = 3 + int(rng() % 5);
    for (int r = 0; r < nRules; r++) {
      text += nonterminals[r < 3 ? r : rng() % 3];
      text += " ::=";
      const int length = int(rng() % 4);
      for (int i = 0; i < length; i++) {
        text += " ";
        text += rng() % 2 ? terminals[rng() % 3] : nonterminals[rng() % 3];
      }
      text += ".";
      if (rng() % 3 == 0) text += std::string(" [") + terminals[rng() % 3] + "]";
      text += "\n";
    }
    ::testing::internal::CaptureStderr();
    Grammar* g = AnalyseGrammar(text);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (!g->sorted || g->nState == 0) continue;
    if (hasHiddenLeftRecursion(g) || !someInputLoops(g)) continue;
    loops++;
    EXPECT_NE(std::string::npos, err.find("These rules derive")) << text << err;
  }
  EXPECT_GT(loops, 0) << "no grammar of the sample loops: the sample tests nothing";
}

}  // namespace
}  // namespace vesk::testing
