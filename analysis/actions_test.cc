// Actions: conflict resolution by precedence and associativity, the
// conflict count, the action order (the fast sort against the plain
// comparison sort) and the unreducible-rule report.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "analysis/actions.h"
#include "analysis/test_probe.h"
#include "core/support.h"
#include "core/tables.h"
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

// Links the actions in the order given; returns the first.
Action* Relink(const std::vector<Action*>& order) {
  for (size_t i = 0; i < order.size(); i++)
    order[i]->next = i + 1 < order.size() ? order[i + 1] : nullptr;
  return order.empty() ? nullptr : order[0];
}

std::vector<Action*> ListFrom(Action* ap) {
  std::vector<Action*> v;
  for (; ap; ap = ap->next) v.push_back(ap);
  return v;
}

// The order Action_sort gives a list against the plain merge sort by
// actioncmp, on the same records: both are run from the list's first order.
void ExpectSortedAsPlainSort(Grammar* g, const std::vector<Action*>& order, const std::string& what) {
  std::vector<Action*> fast = ListFrom(Action_sort(g, Relink(order)));
  std::vector<Action*> plain = ListFrom(msort(Relink(order), &Action::next, actioncmp));
  ASSERT_EQ(fast.size(), order.size()) << what;
  EXPECT_TRUE(fast == plain) << what;
}

TEST(Resolution, SortedListsResolveAsEveryPair) {
  // resolve_conflicts passes the pairs that cannot change anything: the
  // plain form takes each action with every later one on its lookahead.
  Grammar g;  // the sort's scratch
  Symbol* syms = arena_new_array<Symbol>(3);
  Rule* rules = arena_new_array<Rule>(6);
  State& st = *arena_new<State>();
  std::mt19937 rng(2027);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 2000; trial++) {
    for (int i = 0; i < 3; i++) {
      syms[i].index = i;
      syms[i].prec = below(3) - 1;
      syms[i].assoc = syms[i].prec < 0 ? UNSET : static_cast<Assoc>(below(3));
    }
    for (int i = 0; i < 6; i++) {
      rules[i].index = i;
      rules[i].precSym = below(3) ? &syms[below(3)] : nullptr;
    }
    std::vector<Action*> order;
    for (int k = below(30); k > 0; k--) {
      Action* ap = Action_new();
      ap->sp = &syms[below(3)];
      ap->spOpt = 0;
      int kind = below(10);
      ap->type = kind < 3 ? SHIFT : kind < 9 ? REDUCE : ERROR;
      if (ap->type == REDUCE)
        ap->x.rp = &rules[below(6)];
      else
        ap->x.stp = &st;
      order.push_back(ap);
    }
    Action* list = Action_sort(&g, Relink(order));
    std::vector<Action*> sorted = ListFrom(list);
    std::vector<ActionType> start;
    for (Action* ap : sorted) start.push_back(ap->type);
    int plain = 0;
    for (size_t i = 0; i < sorted.size(); i++)
      for (size_t j = i + 1; j < sorted.size() && sorted[j]->sp == sorted[i]->sp; j++)
        plain += resolve_conflict(sorted[i], sorted[j]);
    std::vector<ActionType> want;
    for (size_t i = 0; i < sorted.size(); i++) {
      want.push_back(sorted[i]->type);
      sorted[i]->type = start[i];
    }
    ASSERT_EQ(resolve_conflicts(list), plain) << "trial " << trial;
    for (size_t i = 0; i < sorted.size(); i++)
      ASSERT_EQ(sorted[i]->type, want[i]) << "trial " << trial << ", action " << i;
    for (Action* ap : order) Action_delete(ap);
  }
}

TEST(ActionOrder, RandomListsSortAsThePlainSort) {
  // Few lookaheads, rules and states, so that most keys tie as far as the
  // last ones; two states share their first basis item, so that their
  // shifts tie up to the records' addresses.
  const int nSym = 5, nRule = 3, nState = 4;
  Grammar g;  // the sort's scratch
  Symbol* syms = arena_new_array<Symbol>(nSym);
  for (int i = 0; i < nSym; i++) syms[i].index = i;
  Rule* rules = arena_new_array<Rule>(nRule);
  for (int i = 0; i < nRule; i++) rules[i].index = 2 - i;
  State* states = arena_new_array<State>(nState);
  const int basis[nState][2] = {{0, 1}, {1, 0}, {0, 1}, {2, 2}};  // rule, dot
  for (int i = 0; i < nState; i++) {
    Config* cfp = arena_new<Config>();
    cfp->rp = &rules[basis[i][0]];
    cfp->dot = basis[i][1];
    states[i].bp = cfp;
  }
  std::mt19937 rng(18);
  auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 3000; trial++) {
    std::vector<Action*> order;
    for (int k = below(40); k > 0; k--) {
      Action* ap = Action_new();
      ap->sp = &syms[below(nSym)];
      ap->type = static_cast<ActionType>(below(SHIFTREDUCE + 1));
      ap->spOpt = 0;
      switch (ap->type) {
        case SHIFT: case ERROR: case SSCONFLICT: case SH_RESOLVED:
          ap->x.stp = &states[below(nState)];
          break;
        case ACCEPT:
          ap->x.rp = nullptr;
          break;
        default:
          ap->x.rp = &rules[below(nRule)];
      }
      order.push_back(ap);
    }
    // A third of the lists have their lookaheads ascending already, as a
    // sorted list whose types then changed has.
    if (trial % 3 == 0)
      std::stable_sort(order.begin(), order.end(), [](const Action* a, const Action* b) {
        return a->sp->index < b->sp->index;
      });
    ExpectSortedAsPlainSort(&g, order, "trial " + std::to_string(trial));
    for (Action* ap : order) Action_delete(ap);
  }
}

// A grammar with precedence and associativity, precedence marks on rules
// and terminal classes, so that the states hold every kind of action:
// shifts beside shifts, resolved and unresolved conflicts of both kinds.
std::string RandomPrecGrammar(std::mt19937* rng) {
  auto below = [rng](int n) { return static_cast<int>((*rng)() % static_cast<unsigned>(n)); };
  const int nT = 6, nN = 5;
  std::string text = "%left T0 T1.\n%right T2.\n%nonassoc T3.\nstart ::= n0.\n";
  auto terminal = [&]() {
    if (below(8) == 0) return "T" + std::to_string(below(nT)) + "|T" + std::to_string(below(nT));
    return "T" + std::to_string(below(nT));
  };
  for (int k = 0; k < nN; k++) {
    for (int a = 1 + below(4); a > 0; a--) {
      text += "n" + std::to_string(k) + " ::=";
      int len = below(6) == 0 ? 0 : 1 + below(4);
      for (int i = 0; i < len; i++)
        text += below(5) < 2 ? " n" + std::to_string(below(nN)) : " " + terminal();
      text += ".";
      if (below(5) == 0) text += " [T" + std::to_string(below(4)) + "]";
      text += "\n";
    }
  }
  return text;
}

TEST(ActionOrder, StatesOfRandomGrammarsSortAsThePlainSort) {
  std::mt19937 rng(1818);
  bool seen[SHIFTREDUCE + 1] = {};
  for (int round = 0; round < 150; round++) {
    const std::string text = RandomPrecGrammar(&rng);
    // The lists FindActions sorts: the shifts of the state builder, then
    // each complete item's reduces and the accept pushed in front.
    Grammar* g = AnalyseFollowSets(text, true);
    if (g->errorCnt > 0 || g->nRule == 0) continue;
    for (int i = 0; i < g->nState; i++) {
      State* stp = g->sorted[i];
      for (Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
        if (cfp->dot != cfp->rp->nrhs) continue;
        FollowSet_each(cfp->fws, [&](int t) { Action_add(&stp->ap, REDUCE, g->symbols[t], cfp->rp); });
      }
      if (i == 0) Action_add(&stp->ap, ACCEPT, g->startRule->lhs, nullptr);
      ExpectSortedAsPlainSort(g, ListFrom(stp->ap), text + "state " + std::to_string(i));
    }

    // The lists the default choice sorts again: sorted, conflicts resolved,
    // then the default rule's reduces relabelled. The plain sort runs on the
    // relabelled actions in the order the list had before the choice.
    ::testing::internal::CaptureStderr();
    g = AnalyseGrammar(text, false, false);
    ::testing::internal::GetCapturedStderr();
    const Symbol* dflt = Symbol_find("{default}");
    for (int i = 0; i < g->nState; i++) {
      State* stp = g->sorted[i];
      std::vector<Action*> before = ListFrom(stp->ap);
      for (const Action* ap : before) seen[ap->type] = true;
      choose_default(g, stp);
      std::vector<Action*> after = ListFrom(stp->ap);
      ASSERT_EQ(before.size(), after.size());
      // Without a default the list stays as it was.
      if (std::none_of(after.begin(), after.end(), [dflt](const Action* ap) { return ap->sp == dflt; })) {
        EXPECT_TRUE(after == before) << text << "state " << i;
        continue;
      }
      for (const Action* ap : after) seen[ap->type] = true;
      std::vector<Action*> plain = ListFrom(msort(Relink(before), &Action::next, actioncmp));
      EXPECT_TRUE(after == plain) << text << "state " << i;
    }
  }
  // The grammars did produce every kind of action the sort has to place.
  for (ActionType t : {SHIFT, ACCEPT, REDUCE, ERROR, SSCONFLICT, SRCONFLICT, RRCONFLICT,
                       SH_RESOLVED, RD_RESOLVED, NOT_USED})
    EXPECT_TRUE(seen[t]) << TypeName(t);
}

}  // namespace
}  // namespace vesk::testing
