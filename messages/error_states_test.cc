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

}  // namespace
}  // namespace vesk
