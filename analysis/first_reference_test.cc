// Nullable nonterminals and first sets against a plain reference: passes
// over every rule until one adds nothing, on random grammars dense in
// nullable prefixes, cycles, self-reference and terminal classes, and on
// chains written in either order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

struct Plain {
  std::vector<bool> lambda;              // by symbol index
  std::vector<std::vector<bool>> first;  // by symbol index, terminals
};

// The fixpoint as the equations say it, one symbol's terminals at a time.
Plain PlainFirstSets(const Grammar* g) {
  const int nT = g->nTerminal;
  Plain p{std::vector<bool>(g->nSymbol, false),
          std::vector<std::vector<bool>>(g->nSymbol, std::vector<bool>(nT, false))};
  auto terminal = [nT](const Symbol* sp) { return sp->type == COMPOUND || sp->index < nT; };
  for (bool changed = true; changed;) {
    changed = false;
    for (const Rule* rp = g->rule; rp; rp = rp->next) {
      const int l = rp->lhs->index;
      bool allNullable = true;
      for (int i = 0; i < rp->nrhs && allNullable; i++) {
        const Symbol* sp = rp->rhs[i];
        std::vector<bool> add(nT, false);
        if (sp->type == COMPOUND) {
          for (int j = 0; j < sp->nSubsym; j++) add[sp->subsym[j]->index] = true;
        } else if (sp->index < nT) {
          add[sp->index] = true;
        } else {
          add = p.first[sp->index];
        }
        for (int t = 0; t < nT; t++)
          if (add[t] && !p.first[l][t]) p.first[l][t] = changed = true;
        allNullable = !terminal(sp) && p.lambda[sp->index];
      }
      if (allNullable && !p.lambda[l]) p.lambda[l] = changed = true;
    }
  }
  return p;
}

void ExpectAsPlain(const std::string& text) {
  SCOPED_TRACE(text);
  Grammar* g = ReadGrammar(text);
  ASSERT_EQ(g->errorCnt, 0);
  RunAnalysis(g, {.stop = STOP_AFTER_FIRST_SETS});
  Plain want = PlainFirstSets(g);
  for (int i = g->nTerminal; i < g->nSymbol; i++) {
    const Symbol* sp = g->symbols[i];
    ASSERT_EQ(sp->lambda != 0, want.lambda[i]) << sp->name;
    for (int t = 0; t < g->nTerminal; t++)
      ASSERT_EQ(LookaheadSet_has(sp->firstSet, t), want.first[i][t]) << sp->name << " " << g->symbols[t]->name;
  }
}

// Nonterminals referring to each other in long runs of nullable prefixes,
// self-references, empty rules and classes; rules in random order.
std::string RandomFirstGrammar(std::mt19937* rng) {
  auto below = [rng](int n) { return static_cast<int>((*rng)() % static_cast<unsigned>(n)); };
  const int nT = 1 + below(5);
  const int nN = 2 + below(below(8) == 0 ? 40 : 8);
  std::vector<std::string> rules;
  for (int k = 0; k < nN; k++) {
    for (int a = 0, alts = 1 + below(3); a < alts; a++) {
      std::string text = "n" + std::to_string(k) + " ::=";
      for (int i = 0, len = below(5); i < len; i++) {
        int kind = below(10);
        if (kind < 6) {
          text += " n" + std::to_string(below(3) == 0 ? k : below(nN));
        } else if (kind < 9 || nT < 2) {
          text += " T" + std::to_string(below(nT));
        } else {
          int x = below(nT), y = (x + 1 + below(nT - 1)) % nT;
          text += " T" + std::to_string(x) + "|T" + std::to_string(y);
        }
      }
      rules.push_back(text + ".\n");
    }
  }
  for (size_t i = rules.size(); i > 1; i--) std::swap(rules[i - 1], rules[below(static_cast<int>(i))]);
  std::string text = "start ::= n0.\n";
  for (const std::string& r : rules) text += r;
  return text;
}

TEST(FirstReference, RandomGrammarsGiveThePlainFixpoint) {
  std::mt19937 rng(20270103);
  for (int n = 0; n < 400; n++) ExpectAsPlain(RandomFirstGrammar(&rng));
}

TEST(FirstReference, ChainsInEitherOrder) {
  // A chain whose first set and nullability are found only at its far end,
  // written from either end, and a cycle through a nullable prefix.
  for (bool backwards : {false, true}) {
    for (bool nullableEnd : {false, true}) {
      std::vector<std::string> rules;
      for (int i = 0; i < 60; i++)
        rules.push_back("c" + std::to_string(i) + " ::= c" + std::to_string(i + 1) +
                        (nullableEnd ? "" : " Y") + ".\n");
      rules.push_back(nullableEnd ? "c60 ::= .\nc60 ::= X.\n" : "c60 ::= X.\n");
      rules.push_back("c30 ::= c0 Z.\n");
      std::string text = "s ::= c0.\n";
      if (backwards)
        for (auto it = rules.rbegin(); it != rules.rend(); ++it) text += *it;
      else
        for (const std::string& r : rules) text += r;
      ExpectAsPlain(text);
    }
  }
}

}  // namespace
}  // namespace vesk::testing
