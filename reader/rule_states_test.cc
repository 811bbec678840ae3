// Tests of the rule states of the reader's machine: every rule message with
// its line, the rule records built, compounds, code fragments and recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

using testing::Messages;

// The rules in file order, whatever order the numbering left the list in.
std::vector<Rule*> RulesInFileOrder(Grammar* g) {
  // Numbering starts at 0 and nRule counts the completed rules, so a vector of that size has one
  // slot per rule. A slot stays null if the list lacks its rule, and at() throws on an index
  // outside the range.
  std::vector<Rule*> rules(g->nRule);
  for (Rule* rp = g->rule; rp; rp = rp->next) rules.at(rp->index) = rp;
  return rules;
}

// One grammar with everything the reader must print for it, compared as a whole, so order, line
// numbers and line breaks all count.
struct MessageCase {
  const char* grammar;
  const char* messages;
  // Kept apart from the text because line breaks don't equal errors: the alias case "a(9) ::= B."
  // prints two line breaks but counts one error.
  int errors;
};

TEST(RuleStates, EveryMessageWithItsLine) {
  const MessageCase cases[] = {
      {".\nA\n",
       "F:1: Token \".\" should be either \"%\" or a nonterminal name.\n"
       "F:2: Token \"A\" should be either \"%\" or a nonterminal name.\n"
       "F:2: note: nonterminals begin with a lower-case letter and terminals with an upper-case "
       "one: a rule for \"A\" is written \"a ::= ...\".\n"
       ,
       2},
      // A rule for a name in upper case: one message, up to its period.
      {"Program ::= Expr ; .\nprog ::= X.",
       "F:1: Token \"Program\" should be either \"%\" or a nonterminal name.\n"
       "F:1: note: nonterminals begin with a lower-case letter and terminals with an upper-case "
       "one: a rule for \"Program\" is written \"program ::= ...\".\n"
       ,
       1},
      {"{ x }\na ::= B.",
       "F:1: There is no prior rule upon which to attach the code fragment which begins "
       "on this line.\n",
       1},
      {"a ::= B. { x }\n{ y }",
       "F:2: Code fragment beginning on this line is not the first to follow the previous "
       "rule.\n",
       1},
      {"a B ::= C.\nb ::= D.",
       "F:1: Expected to see a \":\" following the LHS symbol \"a\".\n"
       "F:1: note: the arrow of a rule is \"::=\", as in \"a ::= A b.\".\n",
       1},
      {"prog : X.\n",
       "F:1: Expected to see a \":\" following the LHS symbol \"prog\".\n"
       "F:1: note: the arrow of a rule is \"::=\", as in \"prog ::= A b.\".\n",
       1},
      // A missing period shows where the next rule's arrow is read; the
      // note names the rule that lacks it, at its own line.
      {"x ::= Y.\na ::= B C\n\nd ::= E.",
       "F:4: Illegal character on RHS of rule: \"::=\".\n"
       "F:2: note: this rule for \"a\" has no period (\".\") at its end.\n",
       1},
      // The two alias formats end in a newline of their own.
      {"a(9) ::= B.", "F:1: \"9\" is not a valid alias for the LHS \"a\"\n\n", 1},
      {"a ::= B(.).", "F:1: \".\" is not a valid alias for the RHS symbol \"B\"\n\n", 1},
      {"a(A B ::= C.", "F:1: Missing \")\" following LHS alias name \"A\".\n", 1},
      {"a(A) B.", "F:1: Missing \"->\" following: \"a(A)\".\n", 1},
      {"a ::= B(X\nY).", "F:2: Missing \")\" following RHS alias name \"X\".\n", 1},
      {"a ::= 9.\na ::= |B.\na ::= (X).\na ::= B %.",
       "F:1: Illegal character on RHS of rule: \"9\".\n"
       "F:2: Illegal character on RHS of rule: \"|B\".\n"
       "F:3: Illegal character on RHS of rule: \"(\".\n"
       "F:4: Illegal character on RHS of rule: \"%\".\n",
       4},
      // Reported once per member added; the members stay.
      {"a ::= b|C|D.\na ::= E|f.",
       "F:1: Cannot form a compound containing a non-terminal\n"
       "F:1: note: \"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
       "\"a ::= b.\" then \"a ::= C.\".\n"
       "F:1: Cannot form a compound containing a non-terminal\n"
       "F:1: note: \"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
       "\"a ::= b.\" then \"a ::= D.\".\n"
       "F:2: Cannot form a compound containing a non-terminal\n"
       "F:2: note: \"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
       "\"a ::= E.\" then \"a ::= f.\".\n"
       ,
       3},
      // Alternatives written with "|" between nonterminals.
      {"expr ::= a |b.",
       "F:1: Cannot form a compound containing a non-terminal\n"
       "F:1: note: \"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
       "\"expr ::= a.\" then \"expr ::= b.\".\n"
       ,
       1},
      // A mark that is not followed by a name.
      {"a ::= B | C.\na ::= B / C.\na ::= B|9.",
       "F:1: Missing terminal name after \"|\" in a compound.\n"
       "F:1: note: \"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
       "\"a ::= B.\" then \"a ::= ....\".\n"
       "F:2: Missing terminal name after \"/\" in a compound.\n"
       "F:3: Missing terminal name after \"|\" in a compound.\n"
       "F:3: note: \"|\" joins terminals into one (A|B); each alternative is a rule of its own: "
       "\"a ::= B.\" then \"a ::= ....\".\n"
       ,
       3},
      {"[A]\na ::= B. [C] [D]\na ::= B. [c]\na ::= B. [C d ::= E.",
       "F:1: There is no prior rule to assign precedence \"[A]\".\n"
       "F:2: Precedence mark on this line is not the first to follow the previous rule.\n"
       "F:3: The precedence symbol must be a terminal.\n"
       "F:4: Missing \"]\" on precedence mark.\n"
       "F:4: Token \"::=\" should be either \"%\" or a nonterminal name.\n"
       "F:4: Token \"E\" should be either \"%\" or a nonterminal name.\n"
       "F:4: note: nonterminals begin with a lower-case letter and terminals with an upper-case "
       "one: a rule for \"E\" is written \"e ::= ...\".\n"
       ,
       6},
      {"a ::= B.\na ::= C. \"abc\nd",
       "F:2: String starting on this line is not terminated before the end of the file.\n"
       "F:2: Token \"\"abc\nd\" should be either \"%\" or a nonterminal name.\n",
       2},
      // A token class cannot have rules: the rule is dropped up to its ".",
      // also after an alias, and the class stays usable on the right.
      {"%token_class t A.\nt ::= B.\nt(X) ::= C. { X = 1; }\na ::= t.",
       "F:2: The token class \"t\" cannot be the left-hand side of a rule.\n"
       "F:3: The token class \"t\" cannot be the left-hand side of a rule.\n"
       "F:3: There is no prior rule upon which to attach the code fragment which begins "
       "on this line.\n",
       3},
      {"a ::= B.\n\n{ x",
       "F:3: C code starting on this line is not terminated before the end of the file.\n"
       "F:3: note: the code is JavaScript from \"{\" to its matching \"}\"; braces inside its "
       "strings and comments do not count.\n",
       1},
  };
  for (const MessageCase& c : cases) {
    Grammar* g;
    EXPECT_EQ(Messages(c.grammar, &g), c.messages) << "grammar: " << c.grammar;
    EXPECT_EQ(g->errorCnt, c.errors) << "grammar: " << c.grammar;
  }
}

TEST(RuleStates, RightHandSideHoldsAtMostAThousandSymbols) {
  // The limit is tested from both sides. With 1000 symbols nrhs reaches RHS_CAPACITY and the
  // period still completes the rule; a further symbol finds no free slot and is refused.
  std::string rhs;
  for (int i = 0; i < 1000; i++) rhs += " X";
  Grammar* g;
  EXPECT_EQ(Messages("a ::=" + rhs + ".", &g), "");
  ASSERT_EQ(g->nRule, 1);
  EXPECT_EQ(g->rule->nrhs, 1000);
  // Y arrives with nrhs at 1000, so it is reported and the machine resynchronises. The period
  // after Y ends the skipping without completing the rule, and b is then read normally.
  EXPECT_EQ(Messages("a ::=" + rhs + " Y.\nb ::= C.", &g),
            "F:1: Too many symbols on RHS of rule beginning at \"Y\".\n");
  EXPECT_EQ(g->errorCnt, 1);
  ASSERT_EQ(g->nRule, 1);  // the long rule is dropped
  EXPECT_STREQ(g->rule->lhs->name, "b");
}

TEST(RuleStates, BuildsRuleRecords) {
  Grammar* g;
  ASSERT_EQ(Messages("expr(A) ::= expr(B) PLUS term(C).\n"
                     "{ A = B + C; }\n"
                     "expr ::= .\n"
                     "term ::= NUM|INT/HEX(V). [PLUS]\n"
                     "%name X\n"
                     "{ code }\n"
                     "term ::= ID. {}\n",
                     &g),
            "");
  ASSERT_EQ(g->nRule, 4);
  // Indexing by file order lets r[0] to r[3] stand for the four rules as written above, without
  // relying on the order of the linked list.
  std::vector<Rule*> r = RulesInFileOrder(g);
  EXPECT_EQ(g->startRule, r[0]);

  EXPECT_STREQ(r[0]->lhs->name, "expr");
  EXPECT_STREQ(r[0]->lhsAlias, "A");
  // This must hold before the entries are read, since the arrays have exactly nrhs elements.
  ASSERT_EQ(r[0]->nrhs, 3);
  EXPECT_STREQ(r[0]->rhs[0]->name, "expr");
  EXPECT_STREQ(r[0]->rhs[1]->name, "PLUS");
  EXPECT_STREQ(r[0]->rhs[2]->name, "term");
  EXPECT_STREQ(r[0]->rhsAlias[0], "B");
  EXPECT_EQ(r[0]->rhsAlias[1], nullptr);
  EXPECT_STREQ(r[0]->rhsAlias[2], "C");
  // ruleLine is the line of the period that completes the rule, while line below is that of the
  // opening brace of its code.
  EXPECT_EQ(r[0]->ruleLine, 1);
  // The code pointer starts one byte after the opening brace, so the blanks inside the braces are
  // kept.
  EXPECT_STREQ(r[0]->code, " A = B + C; ");
  EXPECT_EQ(r[0]->line, 2);
  EXPECT_EQ(r[0]->noCode, 0);
  EXPECT_EQ(r[0]->precSym, nullptr);

  EXPECT_EQ(r[1]->nrhs, 0);
  EXPECT_EQ(r[1]->lhsAlias, nullptr);
  EXPECT_EQ(r[1]->ruleLine, 3);
  EXPECT_EQ(r[1]->code, nullptr);
  EXPECT_EQ(r[1]->noCode, 1);

  // One position holding an anonymous compound named for its first member;
  // the alias after the last member is the position's.
  ASSERT_EQ(r[2]->nrhs, 1);
  Symbol* c = r[2]->rhs[0];
  EXPECT_EQ(c->type, COMPOUND);
  EXPECT_STREQ(c->name, "NUM");
  ASSERT_EQ(c->nSubsym, 3);
  // Comparing pointers works because symbols are shared by name: the members are the very records
  // the table returns, not copies.
  EXPECT_EQ(c->subsym[0], Symbol_find("NUM"));
  EXPECT_EQ(c->subsym[1], Symbol_find("INT"));
  EXPECT_EQ(c->subsym[2], Symbol_find("HEX"));
  // The compound takes the name of its first member but is never entered in the table, so looking
  // up NUM still gives the terminal.
  EXPECT_NE(Symbol_find("NUM"), c);
  EXPECT_STREQ(r[2]->rhsAlias[0], "V");
  EXPECT_EQ(r[2]->precSym, Symbol_find("PLUS"));
  // A code fragment after a declaration still belongs to the rule before.
  EXPECT_STREQ(r[2]->code, " code ");
  EXPECT_EQ(r[2]->line, 6);
  EXPECT_STREQ(g->name, "X");

  // Empty code is code.
  EXPECT_STREQ(r[3]->code, "");
  // The test for existing code is on the pointer, not the length, so an empty fragment also clears
  // noCode and would block a second one.
  EXPECT_EQ(r[3]->noCode, 0);

  for (int i = 0; i < 4; i++) EXPECT_EQ(r[i]->index, i);
  // A symbol's chain lists its rules newest first.
  Symbol* expr = Symbol_find("expr");
  // CompleteRule puts each new rule at the head of its symbol's chain: r[0] goes in first, then
  // r[1] in front of it, with nextLhs leading back to r[0].
  EXPECT_EQ(expr->rule, r[1]);
  EXPECT_EQ(r[1]->nextLhs, r[0]);
  EXPECT_EQ(r[0]->nextLhs, nullptr);
  Symbol* term = Symbol_find("term");
  EXPECT_EQ(term->rule, r[3]);
  EXPECT_EQ(r[3]->nextLhs, r[2]);
}

// num is already a compound, so "|FLOAT" is added to the class itself rather than to a new
// anonymous compound. Other uses of num therefore see FLOAT as well.
TEST(RuleStates, TokenClassOnTheRightIsExtendedInPlace) {
  Grammar* g;
  ASSERT_EQ(Messages("%token_class num INT.\na ::= num|FLOAT.", &g), "");
  Symbol* num = Symbol_find("num");
  EXPECT_EQ(g->rule->rhs[0], num);
  ASSERT_EQ(num->nSubsym, 2);
  EXPECT_STREQ(num->subsym[1]->name, "FLOAT");
}

// The member array starts at 4 and doubles when full, so 3000 members take it through ten
// doublings to 4096. Checking each name shows that no copy lost or reordered a member.
TEST(RuleStates, LargeCompoundKeepsEveryMember) {
  std::string rhs = "T0";
  for (int i = 1; i < 3000; i++) rhs += "|T" + std::to_string(i);
  Grammar* g;
  ASSERT_EQ(Messages("a ::= " + rhs + ".", &g), "");
  Symbol* c = g->rule->rhs[0];
  ASSERT_EQ(c->nSubsym, 3000);
  for (int i = 0; i < 3000; i++)
    ASSERT_EQ(std::string(c->subsym[i]->name), "T" + std::to_string(i));
}

TEST(RuleStates, ErrorSkipsToTheNextPeriodOrPercent) {
  Grammar* g;
  // The code fragment inside the skipped tokens is not attached anywhere.
  EXPECT_EQ(Messages("a ::= B(9) { x } C.\nb ::= D.", &g),
            "F:1: \"9\" is not a valid alias for the RHS symbol \"B\"\n\n");
  ASSERT_EQ(g->nRule, 1);
  EXPECT_STREQ(g->rule->lhs->name, "b");
  EXPECT_EQ(g->rule->code, nullptr);
  // Here the percent sign ends the skipping, before any period: x is dropped, the declaration is
  // read in full, and the rule for b follows.
  EXPECT_EQ(Messages("a ::= 9 x %name X\nb ::= C.", &g),
            "F:1: Illegal character on RHS of rule: \"9\".\n");
  EXPECT_STREQ(g->name, "X");
  EXPECT_EQ(g->nRule, 1);
}

TEST(RuleStates, EndOfTextInEveryState) {
  // A rule still open at the end is an error at its first line, so that it
  // is not dropped unseen; elsewhere the end of the text is accepted.
  const std::string open = " starting on this line has no period (\".\") at its end.\n";
  struct {
    const char* grammar;
    int rules;
    std::string messages;
  } cases[] = {
      {"a ::= B.\nb ::= C D", 1, "F:2: The rule for \"b\"" + open},
      {"a(", 0, "F:1: The rule for \"a\"" + open},
      {"a(A", 0, "F:1: The rule for \"a\"" + open},
      {"a(A)", 0, "F:1: The rule for \"a\"" + open},
      {"x ::= Y.\na\n", 1, "F:2: The rule for \"a\"" + open},
      {"a ::= B(X", 0, "F:1: The rule for \"a\"" + open},
      {"a ::= B(", 0, "F:1: The rule for \"a\"" + open},
      {"a ::= B\n(X)\n C", 0, "F:1: The rule for \"a\"" + open},
      {"a ::= B. [C", 1, ""},
      {"a ::= B. [", 1, ""},
      {"%", 0, ""},
      {"%name", 0, ""},
      {"%left A", 0, ""},
      {"%type x", 0, ""},
      {"%token_class c A", 0, ""},
      {"a ::= B 9", 0, "F:1: Illegal character on RHS of rule: \"9\".\n"},
  };
  for (const auto& c : cases) {
    Grammar* g;
    EXPECT_EQ(Messages(c.grammar, &g), c.messages) << "grammar: " << c.grammar;
    EXPECT_EQ(g->nRule, c.rules) << "grammar: " << c.grammar;
  }
}

}  // namespace
}  // namespace vesk
