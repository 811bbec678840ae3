// The action index of the error state search against the plain lookup.
#include <gtest/gtest.h>

#include "explain/explain.h"
#include "messages/messages.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

// For every state and symbol the index gives FinalAction's answer: on
// grammars with fallbacks (also a chain of them), a wildcard, %nonassoc
// (actions that are errors), default reduces and, without compression,
// explicit reduces, and the "error" token.
TEST(IndexActions, AgreesWithFinalAction) {
  const char* grammars[] = {
      "%fallback ID IF ELSE.\n%fallback IF THEN.\n"
      "s ::= ID EQ e.\ns ::= IF e THEN s.\ne ::= ID.\ne ::= NUM.\n",
      "%wildcard ANY.\ns ::= LP list RP.\nlist ::= list ANY.\nlist ::= .\n",
      "%nonassoc EQ LT.\n%left PLUS.\ns ::= e.\ne ::= e EQ e.\ne ::= e LT e.\n"
      "e ::= e PLUS e.\ne ::= NUM.\ne ::= error.\n",
  };
  for (const char* text : grammars) {
    for (bool compress : {true, false}) {
      Grammar* g = testing::AnalyseGrammar(text, compress);
      ASSERT_NE(nullptr, g) << text;
      const ActionIndex ix = IndexActions(g);
      for (int s = 0; s < g->nxState; s++) {
        for (int sym = 0; sym < g->nSymbol; sym++) {
          EXPECT_EQ(FinalAction(g, g->sorted[s], sym), ActionIndex_of(ix, s, sym))
              << text << "state " << s << ", symbol " << g->symbols[sym]->name << (compress ? "" : ", -c");
        }
      }
    }
  }
}

// A shortest string of 2^40 tokens (forty rules that each double it): the
// second pass, after a search stopped at its budget, builds no such input;
// it leaves out the states only such inputs reach and keeps the others.
TEST(FindErrorStates, InputsPastTheirBoundAreNotBuilt) {
  std::string text = "s ::= Y a0 Z.\ns ::= W.\n";
  for (int i = 0; i < 40; i++)
    text += "a" + std::to_string(i) + " ::= a" + std::to_string(i + 1) + " a" + std::to_string(i + 1) + ".\n";
  text += "a40 ::= X.\n";
  Grammar* g = testing::AnalyseGrammar(text.c_str());
  ASSERT_NE(nullptr, g);
  ErrorStates found = FindErrorStates(g, {}, 1);
  EXPECT_TRUE(found.budgetHit);
  bool afterY = false;
  for (const ErrorState& e : found.states) {
    EXPECT_LE(e.input.size(), 1001u) << "state " << e.state;
    afterY |= e.input.size() == 2 && g->symbols[e.input[0]]->name == std::string("Y");
  }
  EXPECT_TRUE(afterY) << "the state after Y, which a short input reaches";
}

}  // namespace
}  // namespace vesk
