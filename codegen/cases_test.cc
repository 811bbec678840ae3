/*
 * Checks the text written for destructor and reduce cases, and the data-type numbers behind it,
 * against exact expected strings. Most tests read a small grammar, number its value types with
 * print_stack_union, set options, and then emit into a MemoryOutput. The order matters: destructor
 * merging compares dtNum, and reduce cases compare the texts left by TranslateRuleCode. The
 * emitters also mark symbols and rules as written, so each grammar goes through a case emitter
 * only once.
 */
#include "codegen/cases.h"
#include "codegen/codegen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "codegen/test_output.h"
#include "core/tables.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

using testing::MemoryOutput;

// The lookup takes no Grammar, so a test must read its grammar before it asks for a symbol by
// name.
Symbol* Sym(const char* name) { return Symbol_find(name); }

// The numbers only decide which symbols share a destructor case: symbols
// whose trimmed value types are equal share one, others never do, and
// symbols typed as tokens or not at all have 0.
TEST(DataTypeNumbers, EqualTrimmedTypesShareANumber) {
  Grammar* g = testing::ReadGrammar(
      "%token_type {Tok}\n"
      "%type a { int }\n"
      "%type b {int}\n"
      "%type c {int  x}\n"
      "%type d {int x}\n"
      "%type e {Tok}\n"
      "a ::= b c d e g F.\n");
  print_stack_union(g);
  EXPECT_EQ(Sym("a")->dtNum, Sym("b")->dtNum);
  for (const char* typed : {"a", "c", "d"}) EXPECT_NE(0, Sym(typed)->dtNum) << typed;
  EXPECT_NE(Sym("a")->dtNum, Sym("c")->dtNum);
  // Only outer blanks are trimmed: "int  x" and "int x" differ in their inner spacing and so count
  // as two types.
  EXPECT_NE(Sym("a")->dtNum, Sym("d")->dtNum);
  EXPECT_NE(Sym("c")->dtNum, Sym("d")->dtNum);
  // Each gets 0 by its own route: e's type equals the token type, F is a terminal, and g and "$"
  // have no type while no default type is declared.
  for (const char* untyped : {"e", "F", "g", "$"}) EXPECT_EQ(0, Sym(untyped)->dtNum) << untyped;
  // error shares its number with no other symbol.
  for (int i = 0; i < g->nSymbol; i++) {
    // With 9 symbols the table has 18 slots, so table numbers run from 1 to 18 and error gets 19.
    if (g->symbols[i] == Sym("error")) continue;
    EXPECT_NE(Sym("error")->dtNum, g->symbols[i]->dtNum) << g->symbols[i]->name;
  }
}

TEST(DataTypeNumbers, CollidingTypesStayApartAndTheDefaultTypeCoversTheRest) {
  // "O" and "A" fall on the same slot of the table, and so does "$", which is
  // numbered like a nonterminal, for the default type "O". A byte above 127
  // in a type is hashed like any other.
  Grammar* g = testing::ReadGrammar(
      "%default_type {O}\n"
      "%type a {A}\n"
      "%type b {O}\n"
      "%type c {\xe9}\n"
      "a ::= b c x D.\n");
  // Seven symbols give 14 slots, and 79 % 14 and 65 % 14 are both 9. "$" comes first and puts "O"
  // in slot 9, number 10; "A" then probes on to slot 10, number 11. The byte 0xe9 counts as -23,
  // which masks to 2147483625 and lands in slot 7, number 8.
  print_stack_union(g);
  const int o = Sym("b")->dtNum;
  EXPECT_NE(0, o);
  EXPECT_EQ(o, Sym("$")->dtNum);
  EXPECT_EQ(o, Sym("x")->dtNum);  // %default_type
  EXPECT_NE(o, Sym("a")->dtNum);
  EXPECT_NE(0, Sym("a")->dtNum);
  EXPECT_NE(o, Sym("c")->dtNum);
  EXPECT_NE(Sym("a")->dtNum, Sym("c")->dtNum);
  EXPECT_NE(0, Sym("c")->dtNum);
  EXPECT_EQ(0, Sym("D")->dtNum);
}

TEST(DestructorCode, DollarsNameTheValueBeingDestroyed) {
  Grammar* g = testing::ReadGrammar("%destructor x { free($$); $ a $$$ }\na ::= x.\n");
  print_stack_union(g);
  g->outputs.parserName = "out.js";
  {
    MemoryOutput m;
    emit_destructor_code(m.out(), Sym("x"), g);
    EXPECT_EQ(std::string("{\n// line 1 \"") + g->filename +
                  "\"\n free((yypminor)); $ a (yypminor)$ \n// line 5 \"out.js\"\n}\n",
              m.text());
    EXPECT_EQ(6, m.out()->lineno);
  }
  g->opts.nolinenosflag = 1;
  {
    MemoryOutput m;
    emit_destructor_code(m.out(), Sym("x"), g);
    EXPECT_EQ("{\n free((yypminor)); $ a (yypminor)$ \n}\n", m.text());
  }
  {
    MemoryOutput m;  // a terminal without a token destructor: nothing
    emit_destructor_code(m.out(), Sym("$"), g);
    // With neither its own destructor nor a default one, the function returns before it writes the
    // opening brace.
    emit_destructor_code(m.out(), Sym("a"), g);
    EXPECT_EQ("", m.text());
  }
  g->outputs.parserName.clear();
}

TEST(DestructorCases, TokenDefaultAndOwnGroups) {
  // $ 0, A 1, B 2, error 3, x 4, y 5, z 6, s 7, w 8.
  Grammar* g = testing::ReadGrammar(
      "%token_destructor { tok($$); }\n"
      "%default_destructor { dflt($$); }\n"
      "%type x {int}\n"
      "%type y { int }\n"
      "%type z {str}\n"
      "%destructor x { own($$); }\n"
      "%destructor y { own($$); }\n"
      "%destructor z { own($$); }\n"
      "s ::= x y z w A B.\n");
  print_stack_union(g);
  // Set after reading, this stops only the directives the emitter adds; those the reader already
  // put into the token and default destructor texts stay.
  g->opts.nolinenosflag = 1;
  MemoryOutput m;
  emit_destructor_cases(m.out(), g);
  auto at = [&](int line) {
    return std::string("// line ") + std::to_string(line) + " \"" + g->filename + "\"\n";
  };
  // "$" has index 0 and is left out of the default group. x and y merge because both types trim to
  // "int" and their texts match; z has the same text but type "str", so it keeps its own copy.
  EXPECT_EQ("      /* TERMINAL Destructor */\n"
            "    case 1: /* A */\n"
            "    case 2: /* B */\n"
            "{\n" + at(1) + " tok((yypminor)); \n}\n"
            "      break;\n"
            "      /* Default NON-TERMINAL Destructor */\n"
            "    case 3: /* error */\n"
            "    case 7: /* s */\n"
            "    case 8: /* w */\n"
            "{\n" + at(2) + " dflt((yypminor)); \n}\n"
            "      break;\n"
            "    case 4: /* x */\n"
            "    case 5: /* y */\n"
            "{\n own((yypminor)); \n}\n"
            "      break;\n"
            "    case 6: /* z */\n"
            "{\n own((yypminor)); \n}\n"
            "      break;\n",
            m.text());
  // The -1 marks y as written under x's case, which makes the outer loop pass over it.
  EXPECT_EQ(-1, Sym("y")->destLine);
}

TEST(DestructorCases, EmptyDefaultGroupWritesNoStrayBreak) {
  // Every symbol that could share the default destructor has its own, so
  // the group is empty; a "break;" before the first case label would not
  // parse as JavaScript.
  Grammar* g = testing::ReadGrammar(
      "%default_destructor { dflt($$); }\n"
      "%destructor a { a($$); }\n"
      "%destructor error { e($$); }\n"
      "a ::= B error.\n");
  print_stack_union(g);
  g->opts.nolinenosflag = 1;
  MemoryOutput m;
  emit_destructor_cases(m.out(), g);
  // "$" has no destructor either, but its index 0 keeps it from opening the default group.
  EXPECT_EQ("    case 2: /* error */\n{\n e((yypminor)); \n}\n      break;\n"
            "    case 3: /* a */\n{\n a((yypminor)); \n}\n      break;\n",
            m.text());
}

TEST(ReduceCode, PrefixCodeSuffixAndDirectivesThatNameTheirNextLine) {
  Grammar g;
  g.filename = "g.y";
  g.outputs.parserName = "g.js";
  Symbol lhs;
  lhs.name = "a";
  Rule r;
  r.lhs = &lhs;
  r.codePrefix = "  P;\n";
  r.code = " c;\n more ";
  r.codeSuffix = "  S;\n";
  r.line = 7;
  {
    MemoryOutput m;
    emit_code(m.out(), &r, &g);
    EXPECT_EQ("{  P;\n"
              "// line 7 \"g.y\"\n"
              "{ c;\n"
              " more }\n"
              "// line 6 \"g.js\"\n"
              "  S;\n"
              "}\n",
              m.text());
  }
  g.opts.nolinenosflag = 1;
  // A null prefix drops the outer braces, and an empty suffix writes nothing.
  r.codePrefix = nullptr;
  r.codeSuffix = "";
  {
    MemoryOutput m;
    emit_code(m.out(), &r, &g);
    EXPECT_EQ("{ c;\n more }\n", m.text());
  }
}

TEST(ReduceCases, IdenticalCodeSharesACaseAndRulesWithoutCodeAreListed) {
  Grammar* g = testing::ReadGrammar(
      "a ::= b. { f(); }\n"
      "a ::= c X|Y. { f(); }\n"
      "b ::= B. { g(); }\n"
      "c ::= C.\n"
      "c ::= D.\n");
  print_stack_union(g);
  g->opts.nolinenosflag = 1;
  // Set by hand in place of PackTables, so that rule 4 takes the assert form in the default list.
  for (Rule* rp = g->rule; rp; rp = rp->next) rp->doesReduce = rp->iRule != 4;
  // Must come before emission: cases are shared by comparing code pointers, which match only once
  // equal translated texts are interned.
  TranslateRuleCode(g);
  MemoryOutput m;
  emit_reduce_cases(m.out(), g);
  // Rule 0 heads the shared case without a yytestcase; rule 1, joined to it, gets one. They share
  // although they stand on different grammar lines, because no source map is asked for.
  EXPECT_EQ("      case 0: /* a ::= b */\n"
            "      case 1: /* a ::= c X|Y */ this.yytestcase(yyruleno==1);\n"
            "{ f(); }\n"
            "        break;\n"
            "      case 2: /* b ::= B */\n"
            "{ g(); }\n"
            "        break;\n"
            "      default:\n"
            "      /* (3) c ::= C */ this.yytestcase(yyruleno==3);\n"
            "      /* (4) c ::= D (OPTIMIZED OUT) */ assert(yyruleno!=4);\n"
            "        break;\n",
            m.text());
}

TEST(ReduceCases, NoCodeAnywhereLeavesOnlyTheDefaultList) {
  Grammar* g = testing::ReadGrammar("a ::= B.\n");
  print_stack_union(g);
  g->rule->doesReduce = 1;
  TranslateRuleCode(g);
  MemoryOutput m;
  emit_reduce_cases(m.out(), g);
  // The default label and its break are written even when no rule has a case of its own.
  EXPECT_EQ("      default:\n"
            "      /* (0) a ::= B */ this.yytestcase(yyruleno==0);\n"
            "        break;\n",
            m.text());
}

}  // namespace
}  // namespace vesk
