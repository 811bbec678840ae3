// Rule precedence symbols, nullable symbols and first sets.
#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/test_probe.h"
#include "core/support.h"
#include "core/tables.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

using Names = std::vector<std::string>;

// Stopping after the first sets leaves precSym, lambda and firstSet filled in, which is what the
// tests read. A grammar error is only recorded, and the analysis still runs.
Grammar* Prepared(const char* text) {
  Grammar* g = ReadGrammar(text);
  EXPECT_EQ(g->errorCnt, 0);
  RunAnalysis(g, {.stop = STOP_AFTER_FIRST_SETS});
  return g;
}

// The rule at file position `index`.
Rule* RuleAt(Grammar* g, int index) {
  for (Rule* rp = g->rule; rp; rp = rp->next)
    if (rp->index == index) return rp;
  return nullptr;
}

// Gives "-" for a rule without a precedence symbol and also for an index that no rule has.
const char* PrecName(Grammar* g, int index) {
  Rule* rp = RuleAt(g, index);
  return rp && rp->precSym ? rp->precSym->name : "-";
}

// FindRulePrecedences keeps an explicit mark and otherwise scans left to right up to the first
// precedence. In rule 3 the class A|B lends B, since A has none; in rule 4 the scan ends at C.
TEST(RulePrecedences, ChosenSymbol) {
  Grammar* g = Prepared(
      "%left PLUS.\n"
      "%left B.\n"
      "%right UMINUS.\n"
      "%left C.\n"
      "s ::= e.\n"                // 0: only a nonterminal
      "e ::= e PLUS e.\n"         // 1
      "e ::= MINUS e. [UMINUS]\n" // 2: explicit mark
      "e ::= e A|B e.\n"          // 3: first member with a precedence
      "e ::= C e A|B e.\n"        // 4: an earlier plain terminal wins
      "e ::= A|D e.\n"            // 5: a class without precedence is passed
      "e ::= .\n");               // 6: empty
  EXPECT_STREQ(PrecName(g, 0), "-");
  EXPECT_STREQ(PrecName(g, 1), "PLUS");
  EXPECT_STREQ(PrecName(g, 2), "UMINUS");
  EXPECT_STREQ(PrecName(g, 3), "B");
  EXPECT_STREQ(PrecName(g, 4), "C");
  EXPECT_STREQ(PrecName(g, 5), "-");
  EXPECT_STREQ(PrecName(g, 6), "-");
}

// Left recursion is the delicate case: l is not nullable, so l ::= l ITEM stops at l and ITEM
// stays out, while the empty rule of m lets the scan pass m and take ITEM.
TEST(FirstSets, NullableAndFirst) {
  Grammar* g = Prepared(
      "s ::= a Z.\n"
      "a ::= b c.\n"
      "b ::= .\n"
      "b ::= Y.\n"
      "c ::= .\n"
      "d ::= b c D.\n"
      "d ::= b e.\n"
      "e ::= E.\n"
      "l ::= l ITEM.\n"
      "l ::= X.\n"
      "m ::= m ITEM.\n"
      "m ::= .\n"
      "n ::= n ITEM.\n"
      "n ::= m A.\n");
  struct Want {
    const char* sym;
    int lambda;
    Names first;
  };
  const std::vector<Want> wants = {
      {"s", 0, {"Z", "Y"}},      {"a", 1, {"Y"}},
      {"b", 1, {"Y"}},           {"c", 1, {}},
      {"d", 0, {"Y", "D", "E"}}, {"l", 0, {"X"}},
      {"m", 1, {"ITEM"}},        {"n", 0, {"ITEM", "A"}},
      {"error", 0, {}},
  };
  for (const Want& w : wants) {
    Symbol* sp = Symbol_find(w.sym);
    ASSERT_NE(sp, nullptr) << w.sym;
    EXPECT_EQ(sp->lambda, w.lambda) << w.sym;
    ASSERT_NE(sp->firstSet, nullptr) << w.sym;
    Names got = SetNames(g, sp->firstSet);
    Names want = w.first;
    // SetNames lists terminals in index order and the table does not, so both sides are sorted
    // first.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << w.sym;
  }
  // FindFirstSets allocates sets from index nTerminal on, so a terminal keeps a null firstSet.
  for (int i = 0; i < g->nTerminal; i++) {
    EXPECT_EQ(g->symbols[i]->firstSet, nullptr) << g->symbols[i]->name;
    EXPECT_EQ(g->symbols[i]->lambda, 0);
  }
}

}  // namespace
}  // namespace vesk::testing
