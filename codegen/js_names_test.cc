// Declaration texts that would make the parser file invalid JavaScript are
// reported as errors of the grammar.
#include "codegen/js_names.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "codegen/codegen.h"

namespace vesk {
namespace {

// Each refusal here is reached by a different check: "2fast" fails id_start, "my-parser" and "a b"
// fail id_part at the hyphen and the space, and "class" and "yield" have valid characters but
// stand in kReserved. The empty name needs its own test in is_js_variable_name, because
// is_js_name_prefix accepts an empty text.
TEST(JsNames, VariableNames) {
  struct Case {
    const char* name;
    bool ok;
  } cases[] = {{"Parse", true},  {"_p", true},        {"$calc2", true},
               {"my-parser", false}, {"2fast", false}, {"", false},
               {"class", false}, {"yield", false},   {"a b", false}};
  for (const Case& c : cases) EXPECT_EQ(c.ok, is_js_variable_name(c.name)) << c.name;
}

// The two prefixes are compared by exact case, so "Yy" stays free while "yyParser" and "YYNOCODE"
// do not.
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
    // Null means the declaration is absent and its check is skipped. An empty prefix passes as
    // well, since it adds nothing to the token names.
    const char* prefix;
    // Unlike the prefix, an empty text differs from null here: null is skipped, "" is reported as
    // blank.
    const char* stack;
    // Everything expected on stderr, in the order the checks run: name, prefix, stack size. Empty
    // means the declarations are accepted.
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
                          "g.y:0: The %stack_size \"\" is empty: it must give the stack limit.\n"
                          "g.y:0: note: the text is the JavaScript expression of the limit, as in %stack_size 500 or %stack_size {50*2}; 0 lets the stack grow as needed.\n"},
      // Any expression may give the limit; only a blank text cannot.
      {nullptr, nullptr, "50*2", ""},
      {nullptr, nullptr, "1e3", ""},
      {nullptr, nullptr, " \n\t ",
       "g.y:0: The %stack_size \" \n\t \" is empty: it must give the stack limit.\n"
       "g.y:0: note: the text is the JavaScript expression of the limit, as in %stack_size 500 or %stack_size {50*2}; 0 lets the stack grow as needed.\n"},
  };
  for (const Case& c : cases) {
    // A new grammar for each case keeps the error count of one from reaching the next; the
    // comparison of n with errorCnt below relies on a count that starts at zero.
    Grammar g;
    g.filename = "g.y";
    g.name = c.name;
    g.tokenPrefix = c.prefix;
    g.stackSize = c.stack;
    ::testing::internal::CaptureStderr();
    int n = check_js_declarations(&g);
    EXPECT_EQ(c.err, ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(n, g.errorCnt);
    // Ties the count to the output: a message printed without a counted error, or an error counted
    // silently, fails here.
    EXPECT_EQ(c.err.empty(), n == 0);
  }
}

// The message of a %stack_size text that cannot give the limit names the
// fault; which texts JavaScript reads as numbers is judged against Node in
// tests/node/runtime.test.js.
TEST(JsNames, StackSizeFaultsNameTheirPart) {
  struct Case {
    const char* text;
    // Null stands for a grammar without %include code, where only the names in kNumberGlobals and
    // the value words pass. Names match as whole identifiers, so a definition of DEPTH does not
    // cover DEPTHS.
    const char* include;
    // The phrase for the first fault met from the left, or "" for none. In "'a' 1" the string is
    // not the whole text, so its value is not judged and the neighbouring operands are the fault;
    // "'ten'" alone is judged by its Number().
    std::string fault;
  } cases[] = {
      {"2*50", nullptr, ""},
      {" Math.max(DEPTH, 9) ", "const DEPTH = 5;", ""},
      {"{ DEPTHS }", "const DEPTH = 5;", "\"DEPTHS\" is neither a number nor a name that JavaScript or the %include code defines"},
      {"010", nullptr, "\"010\" is not a number that strict JavaScript can read"},
      {"1e+3 + 0x1e+1", nullptr, ""},
      {"(100) 200", nullptr, "\")\" and \"200\" stand side by side with no operator between them"},
      {"'a' 1", nullptr, "\"'a'\" and \"1\" stand side by side with no operator between them"},
      {" \"1e3 \" ", nullptr, ""},
      {"'ten'", nullptr, "the string 'ten' is no number"},
      {"-7 + (Math.min(1, [2][0]))", nullptr, ""},
      {"7 +", nullptr, "\"+\" at its end has no operand after it"},
      {"Math.", nullptr, "\".\" at its end has no operand after it"},
      {"7 + typeof", nullptr, "\"typeof\" at its end has no operand after it"},
      {"Math.min(7, 9", nullptr, "the \"(\" is not closed"},
      {"7)", nullptr, "\")\" closes no bracket"},
      {"[7)", nullptr, "\")\" cannot close \"[\""},
      {"DEPTH || null", "const DEPTH = 5;", ""},
      {"100 /* at most */", nullptr, ""},
      {"100 // at most\n", nullptr, ""},
      {"1 /* ) */ + 2", nullptr, ""},
      {"1 /* 2", nullptr, "the comment \"/*\" is not closed"},
      {"1 /* + */ 2", nullptr, "\"1\" and \"2\" stand side by side with no operator between them"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fault, stack_size_fault(c.text, c.include)) << c.text;
  // The same fault seen through check_js_declarations: decimal_integer stops after the first "0"
  // of "00", short of the end. The note that follows the error does not add to the count of 1.
  Grammar g;
  g.filename = "g.y";
  g.stackSize = "00";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(1, check_js_declarations(&g));
  EXPECT_EQ("g.y:0: The %stack_size \"00\" cannot give the stack limit: \"00\" is not a number that strict "
            "JavaScript can read.\n"
            "g.y:0: note: the text is the JavaScript expression of the limit, as in %stack_size 500 or "
            "%stack_size {50*2}; 0 lets the stack grow as needed.\n",
            ::testing::internal::GetCapturedStderr());
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

// The two number forms against std::regex, the oracle: the patterns of the
// forms as ECMAScript regular expressions, matched whole, on random texts
// made of the characters that matter to them.
TEST(NumberForms, AgreeWithTheirRegularExpressions) {
  // A BigInt takes neither fraction nor exponent, so "1.5n" and "1e5n" fail, and an underscore
  // needs a digit on both sides.
  const std::regex literal(
      "(?:(?:0|[1-9](?:_?[0-9])*)(?:\\.(?:[0-9](?:_?[0-9])*)?)?|\\.[0-9](?:_?[0-9])*)"
      "(?:[eE][+-]?[0-9](?:_?[0-9])*)?"
      "|(?:0|[1-9](?:_?[0-9])*)n"
      "|0[xX][0-9a-fA-F](?:_?[0-9a-fA-F])*n?|0[oO][0-7](?:_?[0-7])*n?|0[bB][01](?:_?[01])*n?");
  // The sign belongs to the decimal and Infinity forms only, so " +Infinity " matches and "-0x1"
  // does not. The whole group is optional, which lets empty and blank texts match.
  const std::regex numberString(
      "\\s*(?:[+-]?(?:Infinity|[0-9]+\\.?[0-9]*(?:[eE][+-]?[0-9]+)?|\\.[0-9]+(?:[eE][+-]?[0-9]+)?)"
      "|0[xX][0-9a-fA-F]+|0[oO][0-7]+|0[bB][01]+)?\\s*");
  const std::string fixed[] = {"", "0", "00", "08", "017", "0n", "00n", "1n", "1.5n", ".5", ".", "5.", "5.e3", "1e",
                               "1e+", "1e+5", "1_000", "1__0", "1_", "_1", "0_1", "0x", "0x1F", "0X1_f", "0x_1",
                               "0xgn", "0b102", "0o17n", "Infinity", "-Infinity", " +Infinity ", "Infinit", " ",
                               " \t\n\v\f\r", "+", "-.5", "+5.", "-0x1", "0x1 ", " 0b1", "1e5n", "1E-07"};
  // Both functions get every text, since the forms disagree on some: "08" is a number string but
  // no literal, "1_000" the reverse.
  for (const std::string& t : fixed) {
    EXPECT_EQ(is_js_number(t), std::regex_match(t, literal)) << '"' << t << '"';
    EXPECT_EQ(is_number_string(t), std::regex_match(t, numberString)) << '"' << t << '"';
  }
  // A constant seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(28);
  const std::string alphabets[] = {"0123456789._eEn", "0123456789xXoObBabcdefABCDEF_n", "0123456789.eE+- \t",
                                   "01xXbBoO789aF+-. Infinity"};
  // The alphabets take turns, which gives each of them 10000 texts.
  for (int k = 0; k < 40000; k++) {
    const std::string& a = alphabets[k % 4];
    std::string t;
    // The length is drawn once, from 0 to 8, so empty texts occur too.
    for (int n = static_cast<int>(rng() % 9); n > 0; n--) t += a[rng() % a.size()];
    // Random letters would hardly ever spell Infinity, so every fiftieth text gets it in front;
    // the random tail then tests what may follow, as spaces may and digits may not.
    if (k % 50 == 0) t = (rng() % 2 ? "Infinity" : " -Infinity") + t;
    // ASSERT stops at the first disagreement instead of reporting thousands, while the fixed texts
    // above are all checked.
    ASSERT_EQ(is_js_number(t), std::regex_match(t, literal)) << '"' << t << '"';
    ASSERT_EQ(is_number_string(t), std::regex_match(t, numberString)) << '"' << t << '"';
  }
}

}  // namespace
}  // namespace vesk
