// Compression, the final state order and the action numbers.
#include <gtest/gtest.h>

#include <random>

#include "analysis/analysis.h"
#include "analysis/test_probe.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk::testing {
namespace {

using Names = std::vector<std::string>;

// Rules count from zero in the order written: r0 is s ::= e, r1 is e ::= e PLUS t, r2 is e ::= t
// and r3 is t ::= ID. A default of 4, the rule count, therefore means no default rule.
const char* const kWorked =
    "s ::= e.\n"
    "e ::= e PLUS t.\n"
    "e ::= t.\n"
    "t ::= ID.\n";

// Compares names by content and gives the first match in list order. Null means the state has no
// action on that name, which callers must check before using the result.
Action* ActionOn(State* stp, const char* look) {
  for (Action* ap = stp->ap; ap; ap = ap->next)
    if (std::string(ap->sp->name) == look) return ap;
  return nullptr;
}

TEST(Compression, WorkedExample) {
  Grammar* g = AnalyseGrammar(kWorked);
  ASSERT_EQ(g->nState, 6);
  ASSERT_EQ(g->nRule, 4);
  // New order: old 0, 2, 1, 5, 4, 3.
  const std::vector<std::string> firstBasis = {
      "s ::= * e",  "e ::= e PLUS * t", "s ::= e *",
      "e ::= t *",  "t ::= ID *",       "e ::= e PLUS t *"};
  for (int i = 0; i < 6; i++) {
    ASSERT_EQ(g->sorted[i]->statenum, i);
    EXPECT_EQ(ItemText(g->sorted[i]->bp->rp, g->sorted[i]->bp->dot), firstBasis[i]);
  }
  // The three states that are not auto-reducing come first, so 3 is also the number of the first
  // auto-reducing state.
  EXPECT_EQ(g->nxState, 3);
  const int dflt[] = {4, 4, 4, 2, 3, 1};
  const int autoReduce[] = {0, 0, 0, 1, 1, 1};
  // The {default} action counts neither as a token action nor as a nonterminal one, hence the
  // zeros for states 3 to 5.
  const int tkn[] = {1, 1, 2, 0, 0, 0};
  const int nt[] = {3, 1, 0, 0, 0, 0};
  for (int i = 0; i < 6; i++) {
    State* stp = g->sorted[i];
    EXPECT_EQ(stp->iDfltReduce, dflt[i]) << i;
    EXPECT_EQ(stp->autoReduce, autoReduce[i]) << i;
    EXPECT_EQ(stp->nTknAct, tkn[i]) << i;
    EXPECT_EQ(stp->nNtAct, nt[i]) << i;
    EXPECT_EQ(stp->iTknOfst, NO_OFFSET);
    EXPECT_EQ(stp->iNtOfst, NO_OFFSET);
  }
  // The goto on t led to a state that auto-reduces by r2, a unit rule without code, so it took
  // over the action on e, SHIFT 2. In state 1 the goto on t stays a shift-reduce, because r1 has
  // three symbols on its right.
  EXPECT_EQ(ActionLines(g, g->sorted[0]),
            Names({"ID SHIFTREDUCE r3", "s ACCEPT", "e SHIFT 2",
                   "t SHIFT 2 (via e)"}));
  // With 6 states and 4 rules the numbers fit consecutive ranges: a shift is its state number,
  // SHIFTREDUCE r3 is 6 + 3 = 9, and REDUCE r0 is 6 + 4 + 0 = 10.
  EXPECT_EQ(compute_action(g, ActionOn(g->sorted[0], "ID")), 9);
  EXPECT_EQ(compute_action(g, ActionOn(g->sorted[0], "s")), 15);
  EXPECT_EQ(compute_action(g, ActionOn(g->sorted[0], "t")), 2);
  EXPECT_EQ(ActionLines(g, g->sorted[2]), Names({"$ REDUCE r0", "PLUS SHIFT 1"}));
  EXPECT_EQ(compute_action(g, ActionOn(g->sorted[2], "$")), 10);
  EXPECT_EQ(ActionLines(g, g->sorted[1]),
            Names({"ID SHIFTREDUCE r3", "t SHIFTREDUCE r1"}));
  // The reduce on PLUS that the default replaces has left the list.
  EXPECT_EQ(ActionLines(g, g->sorted[3]), Names({"{default} REDUCE r2"}));
  EXPECT_EQ(ActionOn(g->sorted[3], "PLUS"), nullptr);
  EXPECT_EQ(g->sorted[3]->pDfltReduce->index, 2);
}

TEST(Compression, WithoutResortKeepsConstructionOrder) {
  Grammar* g = AnalyseGrammar(kWorked, true, false);
  // States 3 and 5 trade places against the resorted order: here r1's state comes before r2's. The
  // auto-reducing states are already last, so nxState is still 3.
  const int dflt[] = {4, 4, 4, 1, 3, 2};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(g->sorted[i]->statenum, i);
    EXPECT_EQ(g->sorted[i]->iDfltReduce, dflt[i]) << i;
  }
  EXPECT_EQ(ItemText(g->sorted[1]->bp->rp, g->sorted[1]->bp->dot), "s ::= e *");
  EXPECT_EQ(g->nxState, 3);
}

TEST(Compression, SwitchedOff) {
  Grammar* g = AnalyseGrammar(kWorked, false, true);
  // No state is auto-reducing without compression, so all 6 count towards nxState.
  EXPECT_EQ(g->nxState, 6);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(g->sorted[i]->iDfltReduce, 4);
    EXPECT_EQ(g->sorted[i]->autoReduce, 0);
    for (Action* ap = g->sorted[i]->ap; ap; ap = ap->next)
      EXPECT_NE(ap->type, SHIFTREDUCE);
  }
}

// One grammar and what is expected of one of its states. The basis has a * at the dot, while the
// default rule is written without one.
struct DefaultCase {
  const char* name;
  const char* grammar;
  const char* basis;       // the state looked at
  const char* defaultRule; // "-" for none
  int autoReduce;
};

TEST(Compression, DefaultReduces) {
  // In the tie, C and D reduce by b and A and B by a, two each, and C comes first in the list. In
  // the next case b has one reduce against two for a, so being first no longer helps. Without the
  // wildcard declaration the shift of ANY allows a default but still rules out auto-reduce. In the
  // last case the losing reduce has become a conflict, which does not block it.
  const std::vector<DefaultCase> cases = {
      {"only reduces by a start rule", kWorked, "s ::= e *", "-", 0},
      {"equal counts: the first reduce in the list wins",
       "s ::= b C.\ns ::= b D.\ns ::= a A.\ns ::= a B.\na ::= X.\nb ::= X.\n",
       "a ::= X *", "b ::= X", 0},
      {"the rule with more reduces wins",
       "s ::= b C.\ns ::= a A.\ns ::= a B.\na ::= X.\nb ::= X.\n",
       "a ::= X *", "a ::= X", 0},
      {"a state that shifts the wildcard",
       "%wildcard ANY.\ns ::= t.\nt ::= x ANY.\nt ::= x.\nx ::= A.\n",
       "t ::= x * ANY", "-", 0},
      {"the same state without a wildcard",
       "s ::= t.\nt ::= x ANY.\nt ::= x.\nx ::= A.\n", "t ::= x * ANY",
       "t ::= x", 0},
      {"other actions only conflicts", "s ::= a.\ns ::= b.\na ::= X.\nb ::= X.\n",
       "a ::= X *", "a ::= X", 1},
  };
  for (const DefaultCase& c : cases) {
    ::testing::internal::CaptureStderr();
    // Some of these grammars have conflicts that are reported on stderr. Each round closes its own
    // capture before any assertion can leave the test, since googletest allows only one stderr
    // capture at a time.
    Grammar* g = AnalyseGrammar(c.grammar);
    ::testing::internal::GetCapturedStderr();
    State* stp = StateByBasis(g, c.basis);
    ASSERT_NE(stp, nullptr) << c.name;
    std::string got = "-";
    // The symbol {default} is numbered just past the counted symbols, so its index equals nSymbol.
    for (Action* ap = stp->ap; ap; ap = ap->next)
      if (ap->sp->index == g->nSymbol) got = ItemText(ap->x.rp, -1);
    EXPECT_EQ(got, c.defaultRule) << c.name;
    EXPECT_EQ(stp->autoReduce, c.autoReduce) << c.name;
    if (got == "-") {
      EXPECT_EQ(stp->iDfltReduce, g->nRule) << c.name;
    }
  }
}

TEST(Compression, NonAssociativeErrorKeepsItsState) {
  // The state after e EQ e reduces by default but must still reject a
  // further EQ, so it is not auto-reducing and the goto into it stays.
  Grammar* g = AnalyseGrammar(
      "%nonassoc EQ.\ns ::= e.\ne ::= e EQ e.\ne ::= ID.\n");
  State* stp = StateByBasis(g, "e ::= e EQ e *");
  ASSERT_NE(stp, nullptr);
  EXPECT_EQ(stp->autoReduce, 0);
  EXPECT_EQ(stp->iDfltReduce, 1);
  Action* err = ActionOn(stp, "EQ");
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->type, ERROR);
  // Being below nxState means the state keeps its own row among those that are not auto-reducing.
  EXPECT_LT(stp->statenum, g->nxState);
  State* from = StateByBasis(g, "e ::= e EQ * e");
  ASSERT_NE(from, nullptr);
  Action* go = ActionOn(from, "e");
  ASSERT_NE(go, nullptr);
  // CompressTables rewrites only shifts into auto-reducing states, so this one must still point at
  // the state itself.
  EXPECT_EQ(go->type, SHIFT);
  EXPECT_EQ(go->x.stp, stp);
}

TEST(Compression, UnitRuleWithCodeNotCollapsed) {
  Grammar* g = AnalyseGrammar(
      "s ::= e.\ne ::= e PLUS t.\ne ::= t. { }\nt ::= ID.\n");
  // Even empty braces count as code. Collapsing this goto would skip the reduction by e ::= t, and
  // its code would not run.
  Action* ap = ActionOn(g->sorted[0], "t");
  ASSERT_NE(ap, nullptr);
  EXPECT_EQ(ap->type, SHIFTREDUCE);
  EXPECT_EQ(ap->x.rp->lhs->name, std::string("e"));
  EXPECT_EQ(Action_spOpt(g, ap), nullptr);
}

TEST(Compression, UnitChainFollowedThroughSeveralRules) {
  // c is numbered before b, so its goto meets b's before b's is collapsed.
  Grammar* g =
      AnalyseGrammar("s ::= a.\na ::= a X.\nc ::= Y.\na ::= b.\nb ::= c.\n");
  // The goto on c starts as a shift-reduce by b ::= c, takes b's shift-reduce by a ::= b, then a's
  // SHIFT. The symbol recorded is the last one on the chain, so both gotos name a.
  Action* onB = ActionOn(g->sorted[0], "b");
  Action* onC = ActionOn(g->sorted[0], "c");
  Action* onA = ActionOn(g->sorted[0], "a");
  ASSERT_TRUE(onA && onB && onC);
  EXPECT_EQ(onA->type, SHIFT);
  for (Action* ap : {onB, onC}) {
    EXPECT_EQ(ap->type, SHIFT);
    EXPECT_EQ(ap->x.stp, onA->x.stp);
    ASSERT_NE(Action_spOpt(g, ap), nullptr);
    EXPECT_STREQ(Action_spOpt(g, ap)->name, "a");
  }
}

TEST(Compression, SelfReferencingUnitRuleLeftAlone) {
  // The goto on a in state 0 shifts into a state that reduces by a ::= a
  // alone; there is no other action on a to copy, and the run goes on.
  ::testing::internal::CaptureStderr();
  Grammar* g = AnalyseGrammar(
      "%left P.\n%left Q.\ns ::= b X.\nb ::= a. [P]\na ::= a. [Q]\na ::= Z.\n");
  ::testing::internal::GetCapturedStderr();
  // Q is declared after P and binds tighter, so a ::= a wins the conflict with b ::= a and is the
  // state's only reduce left.
  Action* ap = ActionOn(g->sorted[0], "a");
  ASSERT_NE(ap, nullptr);
  EXPECT_EQ(ap->type, SHIFTREDUCE);
  EXPECT_EQ(ItemText(ap->x.rp, -1), "a ::= a");
  EXPECT_EQ(Action_spOpt(g, ap), nullptr);
}

TEST(Compression, CyclicUnitRulesTerminate) {
  // A hand-made state whose unit-rule gotos hand each other round:
  // c by a ::= c, a by b ::= a, b by a ::= b.
  Grammar g;
  Symbol* syms = arena_new_array<Symbol>(6);  // actions refer to arena records
  const char* names[] = {"$", "error", "c", "a", "b", "{default}"};
  Symbol* table[6];
  for (int i = 0; i < 6; i++) {
    syms[i].name = names[i];
    syms[i].index = i;
    syms[i].type = i == 0 ? TERMINAL : NONTERMINAL;
    table[i] = &syms[i];
  }
  // The counts leave {default} outside, at index 5 = nSymbol, and make every symbol but $ a
  // nonterminal, as the unit-rule check requires.
  g.symbols = table;
  g.nTerminal = 1;
  g.nSymbol = 5;
  Symbol* rhs[3] = {&syms[2], &syms[3], &syms[4]};
  Rule* rules = arena_new_array<Rule>(3);
  Symbol* lhs[3] = {&syms[3], &syms[4], &syms[3]};  // a ::= c, b ::= a, a ::= b
  for (int i = 0; i < 3; i++) {
    rules[i].lhs = lhs[i];
    rules[i].nrhs = 1;
    rules[i].rhs = &rhs[i];
    rules[i].noCode = 1;
    // The index must match the rule's position and stay below nRule, because the per-rule counts
    // and chain marks are arrays indexed by it.
    rules[i].index = rules[i].iRule = i;
  }
  g.nRule = 3;
  State& st = *arena_new<State>();
  Action* acts = arena_new_array<Action>(3);
  for (int i = 0; i < 3; i++) {
    acts[i].sp = &syms[2 + i];
    acts[i].type = SHIFTREDUCE;
    acts[i].x.rp = &rules[i];
    acts[i].next = i < 2 ? &acts[i + 1] : nullptr;
  }
  st.ap = &acts[0];
  State* sorted[1] = {&st};
  g.sorted = sorted;
  g.nState = 1;
  // The list holds no REDUCE and no SHIFT, so only the unit-rule pass changes anything. The goto
  // on c goes from rule 0 to 1, 2 and back to 1, whose mark ends the walk.
  CompressTables(&g);
  for (int i = 0; i < 3; i++) {
    // Each action copied at least once before its walk stopped, so it has a recorded symbol, yet
    // it is still a shift-reduce because the cycle holds no other kind of action.
    EXPECT_EQ(acts[i].type, SHIFTREDUCE);
    EXPECT_NE(Action_spOpt(&g, &acts[i]), nullptr);
  }
}

TEST(Compression, DefaultsChosenInFindActionsAsByCompressTables) {
  // FindActions can choose each state's default as it goes (and drop the
  // reduces it replaces, or make none in a state that only reduces); the
  // plain form leaves the choice to CompressTables. Every state's remaining
  // actions and its auto-reduce must agree.
  std::mt19937 rng(3103);
  for (int n = 0; n < 200; n++) {
    // A third with a wildcard, whose shift keeps every reduce of its state.
    const std::string text = (n % 3 == 0 ? "%wildcard T0.\n" : "") +
                             RandomGrammar(&rng, 2 + static_cast<int>(rng() % 4),
                                           2 + static_cast<int>(rng() % 8), n % 2 == 1);
    // Plain; chosen early; the whole analysis, whose states with one reduce
    // also keep only the lookaheads the early choice reads.
    enum Form { PLAIN, EARLY, WHOLE };
    auto tables = [&text](Form form) {
      ::testing::internal::CaptureStderr();
      Grammar* g = form == WHOLE ? AnalyseGrammar(text) : AnalyseFollowSets(text, true);
      std::vector<Names> lines;
      if (g->nState > 0 && g->nRule > 0) {
        if (form != WHOLE) {
          FindActions(g, form == EARLY);
          CompressTables(g);
          ResortStates(g, true);
        }
        for (int i = 0; i < g->nState; i++) {
          Names v;
          for (const std::string& line : ActionLines(g, g->sorted[i]))
            if (line.find(" NOT_USED ") == std::string::npos) v.push_back(line);
          const State* stp = g->sorted[i];
          if (stp->autoReduce) v.push_back("auto-reduces by r" + std::to_string(stp->pDfltReduce->index));
          lines.push_back(v);
        }
      }
      ::testing::internal::GetCapturedStderr();
      return lines;
    };
    const std::vector<Names> plain = tables(PLAIN);
    EXPECT_EQ(tables(EARLY), plain) << text;
    EXPECT_EQ(tables(WHOLE), plain) << text;
  }
}

}  // namespace
}  // namespace vesk::testing
