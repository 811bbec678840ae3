#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/analysis.h"
#include "analysis/test_probe.h"
#include "core/model.h"
#include "core/support.h"
#include "core/text_out.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

// The rules are numbered 0 to 3 in this order, and the expected lines below use those numbers. The
// unit rule e ::= t lets the goto on t in state 0 lead straight to state 2, where e leads too.
const char* kExpressions = "s ::= e.\ne ::= e PLUS t.\ne ::= t.\nt ::= ID.\n";

// Writes the report of an analysed grammar and returns its text.
std::string Report(Grammar* g) {
  ReportOutput(g);
  std::string name = g->outputs.lastName;
  OutputFiles_finish(g, true);
  return testing::ReadFile(name);
}

// What PrintAction appends.
std::string Printed(const Grammar* g, const Action* ap, bool showPrecedence,
                    int* shown = nullptr) {
  // Starts empty, so the result is exactly one line without its newline, or "" when the action is
  // not shown. The width 30 is the one ReportOutput uses.
  std::string s;
  int n = PrintAction(&s, g, ap, 30, showPrecedence);
  if (shown) *shown = n;
  return s;
}

TEST(Report, ExpressionGrammar) {
  Grammar* g = testing::AnalyseGrammar(kExpressions);
  ASSERT_EQ(0, g->errorCnt);
  // An action's symbol ends at column 30, so ID follows 28 spaces, a one-letter name 29 and PLUS
  // 26. The number is then padded to 7 columns, which leaves the trailing spaces after a plain
  // shift.
  const std::string pad28(28, ' '), pad29(29, ' ');
  EXPECT_EQ("State 0:\n"
            "          s ::= * e\n"
            "          e ::= * e PLUS t\n"
            "          e ::= * t\n"
            "          t ::= * ID\n"
            "\n" +
                pad28 + "ID shift-reduce 3      t ::= ID\n" +
                pad29 + "s accept\n" +
                pad29 + "e shift        2      \n" +
                pad29 + "t shift        2        /* because t==e */\n"
            "\n"
            "State 1:\n"
            "          e ::= e PLUS * t\n"
            "          t ::= * ID\n"
            "\n" +
                pad28 + "ID shift-reduce 3      t ::= ID\n" +
                pad29 + "t shift-reduce 1      e ::= e PLUS t\n"
            "\n"
            "State 2:\n"
            "      (0) s ::= e *\n"
            "          e ::= e * PLUS t\n"
            "\n" +
                pad29 + "$ reduce       0      s ::= e\n" +
                std::string(26, ' ') + "PLUS shift        1      \n"
            "\n"
            "----------------------------------------------------\n"
            "Symbols:\n"
            "    0: $:\n"
            "    1: PLUS\n"
            "    2: ID\n"
            "    3: error:\n"
            "    4: s: ID\n"
            "    5: e: ID\n"
            "    6: t: ID\n",
            Report(g));
}

TEST(Report, BasisOnlyShowsTheKernelItems) {
  Grammar* g = testing::AnalyseGrammar(kExpressions);
  g->opts.basisflag = 1;
  std::string report = Report(g);
  std::string states = report.substr(0, report.find("-----"));
  const std::string pad28(28, ' '), pad29(29, ' ');
  EXPECT_EQ("State 0:\n"
            "          s ::= * e\n"
            "\n" +
                pad28 + "ID shift-reduce 3      t ::= ID\n" +
                pad29 + "s accept\n" +
                pad29 + "e shift        2      \n" +
                pad29 + "t shift        2        /* because t==e */\n"
            "\n"
            "State 1:\n"
            "          e ::= e PLUS * t\n"
            "\n" +
                pad28 + "ID shift-reduce 3      t ::= ID\n" +
                pad29 + "t shift-reduce 1      e ::= e PLUS t\n"
            "\n"
            "State 2:\n"
            "      (0) s ::= e *\n"
            "          e ::= e * PLUS t\n"
            "\n" +
                pad29 + "$ reduce       0      s ::= e\n" +
                std::string(26, ' ') + "PLUS shift        1      \n"
            "\n",
            states);
}

TEST(Report, SymbolListShowsNullableSymbolsAndEmptyFirstSets) {
  // $ 0, B 1, C 2, error 3, s 4, a 5, x 6; x has no rules.
  ::testing::internal::CaptureStderr();
  Grammar* g = testing::AnalyseGrammar("s ::= a B x.\na ::= .\na ::= C.\n");
  const std::string at = std::string(g->filename) + ":1: ";
  EXPECT_EQ(at + "Nonterminal \"x\" has no rules.\n" + at +
                "note: give \"x\" a rule (\"x ::= ...\"), or write it in upper case if it is a "
                "terminal.\n",
            ::testing::internal::GetCapturedStderr());
  std::string report = Report(g);
  std::string symbols = report.substr(report.find("Symbols:\n"));
  EXPECT_EQ("Symbols:\n"
            "    0: $:\n"
            "    1: B\n"
            "    2: C\n"
            "    3: error:\n"
            "    4: s: B C\n"
            "    5: a: <lambda> C\n"
            "    6: x:\n",
            symbols);
}

TEST(Report, EveryKindOfActionLine) {
  // Actions refer to records in the arena.
  Symbol& a = *arena_copy(Symbol{.name = "a", .type = NONTERMINAL});
  Symbol& x = *arena_copy(Symbol{.name = "X"});
  Symbol* rhs[] = {&x};
  Rule& r = *arena_copy(Rule{.lhs = &a, .nrhs = 1, .rhs = rhs, .iRule = 12});
  State& st = *arena_copy(State{.statenum = 34});
  // Action_spOpt finds the symbol of a collapsed goto by its position here; nothing else in this
  // grammar is needed to print an action.
  Symbol* symbols[] = {&x, &a};
  Grammar g;
  g.symbols = symbols;
  std::string pad(29, ' ');
  // A number is padded to 7 columns and a note brings its own leading space, so 12 before a note
  // is followed by six spaces. ACCEPT and ERROR have no number and end right after the word. Only
  // the two RESOLVED types depend on showPrec.
  struct Case {
    ActionType type;
    int showPrec;
    const char* text;  // after the right-aligned lookahead; null: not shown
  } cases[] = {
      {SHIFT, 0, " shift        34     "},
      {ACCEPT, 0, " accept"},
      {REDUCE, 0, " reduce       12     a ::= X"},
      {SHIFTREDUCE, 0, " shift-reduce 12     a ::= X"},
      {ERROR, 0, " error"},
      {SSCONFLICT, 0, " shift        34      ** Parsing conflict **"},
      {SRCONFLICT, 0, " reduce       12      ** Parsing conflict **"},
      {RRCONFLICT, 0, " reduce       12      ** Parsing conflict **"},
      {SH_RESOLVED, 0, nullptr},
      {SH_RESOLVED, 1, " shift        34      -- dropped by precedence"},
      {RD_RESOLVED, 0, nullptr},
      {RD_RESOLVED, 1, " reduce 12      -- dropped by precedence"},
      {NOT_USED, 1, nullptr},
  };
  // The lines are the same whether the rule's text is made on the spot or
  // was made once for the whole report (RuleText_build).
  for (bool made : {false, true}) {
    // The text stays on the rule once built, so the round without it must come first. In the
    // second round PrintAction copies the stored text instead of calling put_rule_text.
    if (made) {
      Grammar withRules;
      withRules.rule = &r;
      RuleText_build(&withRules);
    }
    for (const Case& c : cases) {
      Action ap;
      ap.sp = &x;
      ap.type = c.type;
      // PrintAction reads x.stp for these three types and x.rp for the reducing ones, so the
      // member set must match the type.
      if (c.type == SHIFT || c.type == SSCONFLICT || c.type == SH_RESOLVED) {
        ap.x.stp = &st;
      } else {
        ap.x.rp = &r;
      }
      int shown = 0;
      std::string out = Printed(&g, &ap, c.showPrec, &shown);
      EXPECT_EQ(c.text ? pad + "X" + c.text : "", out) << c.type << (made ? " (text made once)" : "");
      // ReportOutput adds a newline only for a nonzero result, so the result has to agree with
      // whether text was appended.
      EXPECT_EQ(c.text ? 1 : 0, shown) << c.type;
    }
  }

  // A collapsed goto names the symbol it stands for; a long name is whole.
  Symbol& longName =
      *arena_copy(Symbol{.name = "a_nonterminal_with_a_very_long_name", .type = NONTERMINAL});
  Action ap;
  ap.sp = &longName;
  // The field holds the index plus one, so 2 names symbols[1]. The name above has 35 characters,
  // more than the 30 columns, and is printed without padding or cutting.
  ap.spOpt = 1 + 1;  // a, symbols[1]
  ap.x.stp = &st;
  EXPECT_EQ("a_nonterminal_with_a_very_long_name shift        34       /* because "
            "a_nonterminal_with_a_very_long_name==a */",
            Printed(&g, &ap, false));
}

// The line of `report` that holds `part`, or "" when none does.
std::string LineWith(const std::string& report, const std::string& part) {
  size_t at = report.find(part);
  if (at == std::string::npos) return "";
  // On the first line rfind gives npos, and adding one wraps it to 0, the start of the report.
  size_t begin = report.rfind('\n', at) + 1;
  return report.substr(begin, report.find('\n', at) - begin);
}

TEST(Report, ConflictsAndPrecedenceResolutions) {
  // e ::= e PLUS e is ambiguous: without precedence a conflict, with %right
  // the reduce on PLUS is dropped.
  const char* ambiguous = "s ::= e.\ne ::= e PLUS e.\ne ::= ID.\n";
  Grammar* g = testing::AnalyseGrammar(ambiguous);
  EXPECT_EQ(1, g->nConflict);
  std::string line = LineWith(Report(g), "** Parsing conflict **");
  EXPECT_EQ(std::string(26, ' ') + "PLUS reduce       1       ** Parsing conflict **", line);

  g = testing::AnalyseGrammar((std::string("%right PLUS.\n") + ambiguous).c_str());
  EXPECT_EQ(0, g->nConflict);
  std::string report = Report(g);
  EXPECT_EQ("", LineWith(report, "dropped by precedence"));
  g->opts.showPrecedenceConflict = 1;
  report = Report(g);
  line = LineWith(report, "dropped by precedence");
  EXPECT_EQ(std::string(26, ' ') + "PLUS reduce 1       -- dropped by precedence", line);
}

// Each state's item lines against a plain listing of the state's items
// (State_items, which sorts them all), with the rules of the nonterminals in
// file order and shuffled, so that closure groups interleave with each other
// and with the basis.
TEST(Report, ItemLinesOfRandomGrammarsAsThePlainListing) {
  // The fixed seed makes a failing grammar come up again on the next run, and SCOPED_TRACE prints
  // its text.
  std::mt19937 rng(25);
  int states = 0;
  for (int n = 0; n < 200; n++) {
    std::string text = testing::RandomGrammar(&rng, 2 + static_cast<int>(rng() % 4),
                                              2 + static_cast<int>(rng() % 8), n % 2 == 1);
    SCOPED_TRACE(text);
    ::testing::internal::CaptureStderr();
    Grammar* g = testing::AnalyseGrammar(text);
    ::testing::internal::GetCapturedStderr();
    std::string report = Report(g);
    std::vector<Item> items;
    for (int i = 0; i < g->nxState; i++) {
      const State* stp = g->sorted[i];
      std::string want = "State " + std::to_string(stp->statenum) + ":\n";
      State_items(stp, &items);
      for (const Item& it : items) {
        if (it.dot == it.rp->nrhs) {
          std::string num = "(" + std::to_string(it.rp->iRule) + ")";
          // Pads the number to 5 columns, so "(12)" gets one space. The size test keeps the
          // unsigned subtraction from wrapping for a longer one such as "(1234)".
          want += "    " + std::string(num.size() < 5 ? 5 - num.size() : 0, ' ') + num + " ";
        } else {
          want += std::string(10, ' ');
        }
        want += testing::ItemText(it.rp, it.dot) + "\n";
      }
      // The blank line closes the list, so with the heading in front a missing, extra or misplaced
      // item line makes the search fail.
      want += "\n";
      ASSERT_NE(report.find(want), std::string::npos) << "state " << stp->statenum;
      states++;
    }
  }
  // Guards against a loop that passes because it compared next to nothing: 200 grammars must give
  // more than five states each on average.
  EXPECT_GT(states, 1000);
}

}  // namespace
}  // namespace vesk
