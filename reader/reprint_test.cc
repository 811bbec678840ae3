// Tests of the -g reprint: the symbol table's columns and the rule lines.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

std::string ReprintOf(const std::string& text) {
  ::testing::internal::CaptureStderr();
  Grammar* g = testing::ReadGrammar(text, "r.y");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  g->filename = "r.y";
  ::testing::internal::CaptureStdout();
  Reprint(g);
  return ::testing::internal::GetCapturedStdout();
}

const char kHeader[] = "// Reprint of input file \"r.y\".\n// Symbols:\n";

TEST(Reprint, CompoundsEmptyRulesAndPrecedenceMarks) {
  // Symbols: $ X Y B C D P, error a e, then {default} and the classes.
  EXPECT_EQ(ReprintOf("%token_class num X|Y.\n%token_class none.\n"
                      "a ::= .\na ::= B|C|D e. [P]\ne ::= num none.\n"),
            std::string(kHeader) +
                "//   0 $            2 Y            4 C            6 P            8 a         \n"
                "//   1 X            3 B            5 D            7 error        9 e         \n"
                "a ::=.\n"
                "a ::= B|C|D e. [P]\n"
                "e ::= X|Y none.\n");
}

TEST(Reprint, ColumnsFollowTheLongestName) {
  // 33 characters: 76 / 38 gives two columns of three rows.
  std::string n33 = "n" + std::string(32, 'x');
  EXPECT_EQ(ReprintOf("a ::= B " + n33 + "."),
            std::string(kHeader) + "//   0 $" + std::string(32, ' ') + "   3 a" +
                std::string(32, ' ') + "\n" + "//   1 B" + std::string(32, ' ') + "   4 " + n33 +
                "\n" + "//   2 error" + std::string(28, ' ') + "\n" + "a ::= B " + n33 + ".\n");
  // 34 characters: one column.
  std::string n34 = n33 + "x";
  EXPECT_EQ(ReprintOf("a ::= " + n34 + "."),
            std::string(kHeader) + "//   0 $" + std::string(33, ' ') + "\n" + "//   1 error" +
                std::string(29, ' ') + "\n" + "//   2 a" + std::string(33, ' ') + "\n" +
                "//   3 " + n34 + "\n" + "a ::= " + n34 + ".\n");
  // From 72 characters on the count of columns is raised from 0 to 1.
  std::string n80 = "n" + std::string(79, 'x');
  EXPECT_EQ(ReprintOf("a ::= " + n80 + "."),
            std::string(kHeader) + "//   0 $" + std::string(79, ' ') + "\n" + "//   1 error" +
                std::string(75, ' ') + "\n" + "//   2 a" + std::string(79, ' ') + "\n" +
                "//   3 " + n80 + "\n" + "a ::= " + n80 + ".\n");
}

}  // namespace
}  // namespace vesk
