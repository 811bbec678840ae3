// Declaration texts that would make the parser file invalid JavaScript are
// reported as errors of the grammar.
#include "codegen/js_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

// `class` and `yield` have the letters of a good name and fail only because they are JavaScript
// keywords. The other refused texts fail on a character, and "" on having none.
TEST(JsNames, VariableNames) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"Parse", true},  {"_p", true},        {"$calc2", true},
               {"my-parser", false}, {"2fast", false}, {"", false},
               {"class", false}, {"yield", false},   {"a b", false}};
  for (const Case& c : cases) EXPECT_EQ(c.ok, is_js_variable_name(c.name)) << c.name;
}

// "Yy" passes where "yyParser" and "YYNOCODE" do not, so the refusal depends on the case of the
// letters.
TEST(JsNames, ParserNamesAvoidTheFilesOwnNames) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"Calc", true}, {"yyParser", false}, {"YYNOCODE", false},
               {"Math", false}, {"assert", false},   {"module", false},
               {"my-parser", false}, {"Yy", true}};
  for (const Case& c : cases) EXPECT_EQ(c.ok, is_free_parser_name(c.name)) << c.name;
}

TEST(JsNames, DeclarationsReportedOnceEach) {
  struct Case {
    const char* name;
    const char* prefix;
    const char* stack;
    std::string err;
  } cases[] = {
      {"Calc", "TK_", " 0x40 ", ""},
      {nullptr, "", "-1", ""},
      {"my-parser", nullptr, nullptr,
       "g.y:0: The %name \"my-parser\" cannot name the parser: it is not a JavaScript "
       "variable name, or the parser file uses it itself.\n"},
      {nullptr, "TK-", nullptr,
       "g.y:0: The %token_prefix \"TK-\" cannot begin a JavaScript name.\n"},
      {nullptr, "1_", "", "g.y:0: The %token_prefix \"1_\" cannot begin a JavaScript name.\n"
                          "g.y:0: The %stack_size \"\" is empty: it must give the stack limit.\n"},
      // Any expression may give the limit; only a blank text cannot.
      {nullptr, nullptr, "50*2", ""},
      {nullptr, nullptr, "1e3", ""},
      {nullptr, nullptr, " \n\t ",
       "g.y:0: The %stack_size \" \n\t \" is empty: it must give the stack limit.\n"},
  };
  for (const Case& c : cases) {
    Grammar g;
    g.filename = "g.y";
    // A null pointer stands for a declaration the grammar does not make, and yields no message. An
    // empty prefix is accepted too, since it adds nothing to a token's name, but an empty stack
    // size is reported.
    g.name = c.name;
    g.tokenPrefix = c.prefix;
    g.stackSize = c.stack;
    ::testing::internal::CaptureStderr();
    // The grammar is new for each case, so the returned number and the grammar's error count can
    // be compared directly. The row with "1_" and "" expects two messages from one call, which
    // shows that the check does not stop at the first bad text.
    int n = check_js_declarations(&g);
    EXPECT_EQ(c.err, ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(n, g.errorCnt);
    EXPECT_EQ(c.err.empty(), n == 0);
  }
}

}  // namespace
}  // namespace vesk
