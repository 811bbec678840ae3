#include "codegen/translate.h"

#include <gtest/gtest.h>

#include <string>

#include "codegen/cases.h"
#include "codegen/codegen.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

struct Translation {
  const char* grammar;  // the last rule of the file is the one checked
  const char* code;
  const char* prefix;   // null: none
  const char* suffix;   // null: none
  int noCode;
  const char* errors;   // each "line: message\n"
};

std::string Str(const char* s) { return s ? s : "(none)"; }

// Reads the grammar, numbers its data types and translates every rule; the
// diagnostics come back with the file name removed.
Rule* Translate(const char* grammar, std::string* errors) {
  Grammar* g = testing::ReadGrammar(grammar);
  EXPECT_EQ(0, g->errorCnt) << grammar;
  print_stack_union(g);
  Rule* last = nullptr;
  ::testing::internal::CaptureStderr();
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    translate_code(g, rp);
    if (!last || rp->index > last->index) last = rp;
  }
  std::string err = ::testing::internal::GetCapturedStderr();
  std::string prefix = std::string(g->filename) + ":";
  for (size_t at; (at = err.find(prefix)) != std::string::npos;) err.erase(at, prefix.size());
  *errors = err;
  return last;
}

TEST(TranslateCode, LabelsBecomeStackReferences) {
  const Translation cases[] = {
      // The left-hand value is built apart when its label differs from the
      // first right-hand one.
      {"expr(X) ::= expr(Y) PLUS expr(Z). { X = Y + Z; }",
       " yylhsminor = this.yystack[this.yyidx + -2].minor + this.yystack[this.yyidx + 0].minor; ",
       nullptr, "  this.yystack[this.yyidx + -2].minor = yylhsminor;\n", 0, ""},
      // ... and in place when the labels are the same.
      {"expr(X) ::= expr(X) PLUS expr(Z). { X = X + Z; }",
       " this.yystack[this.yyidx + -2].minor = this.yystack[this.yyidx + -2].minor + "
       "this.yystack[this.yyidx + 0].minor; ",
       nullptr, nullptr, 0, ""},
      // The overwrite comment builds it in place; the first label may be
      // used before the comment only.
      {"expr(X) ::= expr(Y) PLUS expr(Z). { f(Y); /*X-overwrites-Y*/ X = Z + Y; }",
       " f(this.yystack[this.yyidx + -2].minor); /*X-overwrites-Y*/ "
       "this.yystack[this.yyidx + -2].minor = this.yystack[this.yyidx + 0].minor + ; ",
       nullptr, nullptr, 0, "1: Label Y used after '/*X-overwrites-Y*/'.\n"},
      // An unlabelled first symbol: in place.
      {"a(A) ::= B C(C). { A = C; }",
       " this.yystack[this.yyidx + -1].minor = this.yystack[this.yyidx + 0].minor; ", nullptr,
       nullptr, 0, ""},
      // No left-hand label.
      {"a ::= B(B) C. { f(B); }", " f(this.yystack[this.yyidx + -1].minor); ", nullptr, nullptr,
       0, ""},
      // An empty right-hand side writes the slot above the top.
      {"a(A) ::= . { A = 1; }", " this.yystack[this.yyidx + 1].minor = 1; ", nullptr, nullptr, 0,
       ""},
      // @label gives the symbol code; the at sign goes.
      {"e(A) ::= e(B) OP(O) e(C). { A = @O == 1 ? B : C; }",
       " yylhsminor = this.yystack[this.yyidx + -1].major == 1 ? "
       "this.yystack[this.yyidx + -2].minor : this.yystack[this.yyidx + 0].minor; ",
       nullptr, "  this.yystack[this.yyidx + -2].minor = yylhsminor;\n", 0, ""},
      // Only whole words are labels.
      {"a ::= B(B). { AB + x_B + 2B + B_ + (B) + .B + Bb; }",
       " AB + x_B + 2B + B_ + (this.yystack[this.yyidx + 0].minor) + "
       ".this.yystack[this.yyidx + 0].minor + Bb; ",
       nullptr, nullptr, 0, ""},
      // Code ending in a label.
      {"a(A) ::= B(C). {A=C}", "yylhsminor=this.yystack[this.yyidx + 0].minor", nullptr,
       "  this.yystack[this.yyidx + 0].minor = yylhsminor;\n", 0, ""},
  };
  for (const Translation& c : cases) {
    std::string errors;
    Rule* rp = Translate(c.grammar, &errors);
    ASSERT_NE(nullptr, rp) << c.grammar;
    EXPECT_EQ(Str(c.code), Str(rp->code)) << c.grammar;
    EXPECT_EQ(Str(c.prefix), Str(rp->codePrefix)) << c.grammar;
    EXPECT_EQ(Str(c.suffix), Str(rp->codeSuffix)) << c.grammar;
    EXPECT_EQ(c.noCode, rp->noCode) << c.grammar;
    EXPECT_EQ(c.errors, errors) << c.grammar;
  }
}

// A label is replaced in code only: never inside a string, the text of a
// template literal, a regular expression or a comment; a template's
// substitutions are code.
TEST(TranslateCode, LabelsOnlyInCode) {
  const char* const R = "this.yystack[this.yyidx + 0].minor";
  struct Case {
    const char* code;      // the action of t(T) ::= NUM(N).
    std::string expected;  // with L for the left-hand reference, R for N's
  };
  const Case cases[] = {
      {"T = 'T' + N;", "L = 'T' + R;"},
      {"T = \"N\" + N;", "L = \"N\" + R;"},
      {"T = 'it\\'s N' + N;", "L = 'it\\'s N' + R;"},
      {"T = `T ${N} N ${`N${N}`}`;", "L = `T ${R} N ${`N${R}`}`;"},
      {"T = `${ {a: N}.a }T`;", "L = `${ {a: R}.a }T`;"},
      {"T = N; // N is T\n", "L = R; // N is T\n"},
      {"T = /* N */ N;", "L = /* N */ R;"},
      {"T = N.replace(/N/g, 'T');", "L = R.replace(/N/g, 'T');"},
      {"T = N / 2 / T;", "L = R / 2 / L;"},
      {"T = [/[/N]/, N];", "L = [/[/N]/, R];"},
  };
  for (const Case& c : cases) {
    std::string grammar = std::string("t(T) ::= NUM(N). {") + c.code + "}";
    std::string errors;
    Rule* rp = Translate(grammar.c_str(), &errors);
    ASSERT_NE(nullptr, rp) << grammar;
    std::string expected;
    for (char ch : c.expected) {
      if (ch == 'L') expected += "yylhsminor";
      else if (ch == 'R') expected += R;
      else expected += ch;
    }
    EXPECT_EQ(expected, Str(rp->code)) << grammar;
    EXPECT_EQ("", errors) << grammar;
  }
}

TEST(TranslateCode, DestructorCallsForValuesTheCodeDoesNotTake) {
  // Symbols: $ 0, then the terminals from 1, "error", the nonterminals.
  const Translation cases[] = {
      // Token destructor: the unlabelled COMMA at position 1 in the suffix.
      {"%token_destructor { free($$); }\nlist ::= list COMMA item.", "\n", nullptr,
       "  this.yy_destructor(1, this.yystack[this.yyidx + -1].minor);\n", 0, ""},
      // An unlabelled first symbol with a destructor, under a left-hand
      // label: destroyed after the code, the left-hand value built apart so
      // that the first value stays in its slot while the code runs.
      {"%token_destructor { d($$); }\nstmt(S) ::= SEMI expr(E). { S = E; }",
       " yylhsminor = this.yystack[this.yyidx + 0].minor; ", nullptr,
       "  this.yy_destructor(1, this.yystack[this.yyidx + -1].minor);\n"
       "  this.yystack[this.yyidx + -1].minor = yylhsminor;\n", 0, ""},
      // Default destructor: nonterminals, the error symbol included; the
      // first value is passed on as the left-hand one, so it is not destroyed.
      {"%default_destructor { d($$); }\na ::= b error C b.", "\n", nullptr,
       "  this.yy_destructor(2, this.yystack[this.yyidx + -2].minor);\n"
       "  this.yy_destructor(4, this.yystack[this.yyidx + 0].minor);\n",
       0, ""},
      // Passed on without a left-hand label, the first value has no call,
      // and a unit rule keeps noCode.
      {"%token_destructor { d($$); }\nu ::= X.", "\n", nullptr, nullptr, 1, ""},
      // A symbol's own destructor; labelled values are the code's own.
      // (b is created first here: $ 0, C 1, error 2, b 3, a 4.)
      {"%destructor b { d($$); }\na ::= C b(X) b. { f(X); }",
       " f(this.yystack[this.yyidx + -1].minor); ", nullptr,
       "  this.yy_destructor(3, this.yystack[this.yyidx + 0].minor);\n", 0, ""},
      // Nothing at all: the rule keeps noCode.
      {"a ::= B C.", "\n", nullptr, nullptr, 1, ""},
      // The same rule loses it through a suffix.
      {"%token_destructor { d($$); }\na ::= b C.", "\n", nullptr,
       "  this.yy_destructor(1, this.yystack[this.yyidx + 0].minor);\n", 0, ""},
  };
  for (const Translation& c : cases) {
    std::string errors;
    Rule* rp = Translate(c.grammar, &errors);
    ASSERT_NE(nullptr, rp) << c.grammar;
    EXPECT_EQ(Str(c.code), Str(rp->code)) << c.grammar;
    EXPECT_EQ(Str(c.prefix), Str(rp->codePrefix)) << c.grammar;
    EXPECT_EQ(Str(c.suffix), Str(rp->codeSuffix)) << c.grammar;
    EXPECT_EQ(c.noCode, rp->noCode) << c.grammar;
    EXPECT_EQ(c.errors, errors) << c.grammar;
  }
}

TEST(TranslateCode, LabelErrors) {
  // Labels may be of any length; the messages name them whole.
  const std::string L(5000, 'L');
  const std::string longGrammar = "a ::= B(" + L + ").";
  const std::string longErrors = "1: Label " + L + " for \"B(" + L + ")\" is never used.\n";
  struct Case {
    const char* grammar;
    const char* errors;
  } cases[] = {
      {"a(A) ::= B.\n{ }", "1: Label \"A\" for \"a(A)\" is never used.\n"},
      {"a ::= B(X) C(X). {}",
       "1: Label X for \"B(X)\" is never used.\n"
       "1: Label X used for multiple symbols on the RHS of a rule.\n"
       "1: Label X for \"C(X)\" is never used.\n"},
      {"a ::= B(X) C(Y) D(X). { X; Y; }",
       "1: Label X used for multiple symbols on the RHS of a rule.\n"
       "1: Label X for \"D(X)\" is never used.\n"},
      {"a(A) ::= B C(A). { A; }",
       "1: C(A) has the same label as the LHS but is not the left-most symbol on the RHS.\n"
       "1: Label A for \"C(A)\" is never used.\n"},
      {"%type a {int}\n%type b {str}\n\na(A) ::= b(A). { }",
       "4: a(A) and b(A) share the same label but have different datatypes.\n"},
      {"%type a {int}\n%type b { int }\na(A) ::= b(A). { }", ""},
      {"a(A) ::= B(B). { A = B; }\nb(X) ::= C(Y)\n  D(Z). { Y; }",
       "3: Label \"X\" for \"b(X)\" is never used.\n"
       "3: Label Z for \"D(Z)\" is never used.\n"},
      {longGrammar.c_str(), longErrors.c_str()},
  };
  for (const Case& c : cases) {
    std::string errors;
    Translate(c.grammar, &errors);
    EXPECT_EQ(c.errors, errors) << c.grammar;
  }
}

TEST(TranslateCode, CountsEveryErrorAndInternsTheTexts) {
  Grammar* g = testing::ReadGrammar(
      "a(A) ::= B(X) C(X). { q(); }\n"
      "b(A) ::= B(X) C(X). { q(); }\n"
      "c ::= B.\n");
  print_stack_union(g);
  ::testing::internal::CaptureStderr();
  for (Rule* rp = g->rule; rp; rp = rp->next) translate_code(g, rp);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(2 * 4, g->errorCnt);
  Rule* a = g->rule;
  Rule* b = a->next;
  Rule* c = b->next;
  EXPECT_EQ(a->code, b->code);              // equal texts are one string
  EXPECT_EQ(a->codeSuffix, b->codeSuffix);
  EXPECT_STREQ("\n", c->code);
  EXPECT_EQ(c->ruleLine, c->line);
}

}  // namespace
}  // namespace vesk
