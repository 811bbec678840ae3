/*
 * Runs the generator on small grammars and on c99.y, then compares the parser file it writes with
 * expected text. Each test analyses a grammar through the fixture and hands it to Generate, which
 * opens the outputs, packs the tables, translates the rule code, writes the report and reads the
 * finished file back. The sections.js template marks where each part goes, so a test can compare
 * the whole file or cut out one section with Between. The mini.js template serves the tests of the
 * parser name and of the line directives.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "codegen/codegen.h"
#include "core/model.h"
#include "core/support.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

const std::string kTemplates = std::string(VESK_SOURCE_DIR) + "/tests/templates/";
// Symbol codes and rule numbers in the expected texts follow the order here: PLUS is named before
// ID, so they are 1 and 2, and the rules count from 0, so "t ::= ID" is rule 3. Reordering the
// text changes the expected tables.
const char* kExpressions = "s ::= e.\ne ::= e PLUS t.\ne ::= t.\nt ::= ID.\n";

// Writes the parser of an analysed grammar with the given template and
// returns the file's text.
std::string Generate(Grammar* g, const std::string& tmpl, std::string* outname = nullptr) {
  std::string path = kTemplates + tmpl;
  // Set as if named with -T, so tplt_open takes exactly this path and never searches for a default
  // template.
  g->opts.user_templatename = path.c_str();
  check_js_declarations(g);
  ParserFiles files;
  if (OpenParserFiles(g, &files)) {
    print_stack_union(g);
    // PackTables must come before ReportTable, which takes the packed result. The origins are
    // filled only because ReportTable wants somewhere to put them; no test here reads them.
    PackedTables tables = PackTables(g);
    TranslateRuleCode(g);
    std::vector<int> origins;
    ReportTable(g, &files, &tables, &origins);
  }
  g->opts.user_templatename.reset();
  // With no pending file there is nothing to read back. The placeholder makes a text comparison
  // fail with a readable value.
  if (g->outputs.pending.empty()) return "(no file)";
  // Copied now because g->outputs is replaced by an empty value before the file is read.
  std::string name = g->outputs.lastName;
  if (outname) *outname = name;
  // Finishing has to precede ReadFile, which opens the file by its name.
  OutputFiles_finish(g, true);
  g->outputs = OutputFiles{};
  return testing::ReadFile(name);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the newline, and a final newline adds no empty entry, so entry i is line i + 1
  // of the file.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines from the one holding `from` up to the one before `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  size_t b = text.find(from);
  // Searching from b skips any earlier `to`. When `from` is absent b is npos, so this search fails
  // too, and the check below returns before substr could throw on npos.
  size_t e = text.find(to, b);
  if (b == std::string::npos || e == std::string::npos) return "(missing)";
  return text.substr(b, e - b);
}

std::string Name15(const char* name) {
  std::string quoted = std::string("\"") + name + "\",";
  // Pads to a fixed column, quotes and comma included. A name over 12 characters would be cut, so
  // use this for short names only.
  quoted.resize(15, ' ');
  return "  " + quoted;
}

// The expected tables can be followed by hand. In state 0 the shift offset is 4, so ID (2) looks
// at index 6: the lookahead there is 2 and the action is 9, which is 6 + 3, shift and reduce by
// rule 3. The reduce offset is -4, so e (5) and t (6) look at indexes 1 and 2, and both give state
// 2. Going straight there on t skips rule 2, which is why its case is marked as optimized out.
TEST(ParserFile, ExpressionGrammar) {
  Grammar* g = testing::AnalyseGrammar(kExpressions);
  ASSERT_EQ(0, g->errorCnt);
  std::string file = Generate(g, "sections.js");
  // The same 7 is the length of yy_action and yy_lookahead and the value of YY_SHIFT_USE_DFLT
  // below.
  EXPECT_EQ(7, g->nActionTab);
  EXPECT_EQ(0, g->errorCnt);
  std::string want =
      "// Shows where each generated part goes; not a working parser.\n"
      "// section 1: include\n"
      "// section 2: token codes\n"
      "this.PLUS                           =  1;\n"
      "this.ID                             =  2;\n"
      "// section 3: constants\n"
      "this.YYNOCODE = 8;\n"
      "this.YYSTACKDEPTH = 100;\n"
      "this.YYFALLBACK = false;\n"
      "this.YYNSTATE            = 3;\n"
      "this.YYNRULE             = 4;\n"
      "this.YY_MAX_SHIFT        = 2;\n"
      "this.YY_MIN_SHIFTREDUCE  = 6;\n"
      "this.YY_MAX_SHIFTREDUCE  = 9;\n"
      "this.YY_MIN_REDUCE       = 10;\n"
      "this.YY_MAX_REDUCE       = 13;\n"
      "this.YY_ERROR_ACTION     = 14;\n"
      "this.YY_ACCEPT_ACTION    = 15;\n"
      "this.YY_NO_ACTION        = 16;\n"
      "// section 4: packed tables\n"
      "this.yy_action = [\n"
      " /*     0 */    15,    2,    2,   10,    1,    7,    9,\n"
      "];\n"
      "this.yy_lookahead = [\n"
      " /*     0 */     4,    5,    6,    0,    1,    6,    2,\n"
      "];\n"
      "this.YY_SHIFT_USE_DFLT = 7;\n"
      "this.YY_SHIFT_COUNT    = 2;\n"
      "this.YY_SHIFT_MIN      = 0;\n"
      "this.YY_SHIFT_MAX      = 4;\n"
      "this.yy_shift_ofst = [\n"
      " /*     0 */     4,    4,    3,\n"
      "];\n"
      "this.YY_REDUCE_USE_DFLT = -5;\n"
      "this.YY_REDUCE_COUNT = 1;\n"
      "this.YY_REDUCE_MIN   = -4;\n"
      "this.YY_REDUCE_MAX   = 0;\n"
      "this.yy_reduce_ofst = [\n"
      " /*     0 */    -4,   -1,\n"
      "];\n"
      "this.yy_default = [\n"
      " /*     0 */    14,   14,   14,\n"
      "];\n"
      "// section 5: fallback\n"
      "// section 6: symbol names\n" +
      Name15("$") + Name15("PLUS") + Name15("ID") + Name15("error") + "\n" + Name15("s") +
      Name15("e") + Name15("t") + "\n" +
      "// section 7: rule names\n"
      " /*   0 */ \"s ::= e\",\n"
      " /*   1 */ \"e ::= e PLUS t\",\n"
      " /*   2 */ \"e ::= t\",\n"
      " /*   3 */ \"t ::= ID\",\n"
      "// section 8: destructor cases\n"
      "// section 9: stack overflow\n"
      "// section 10: rule info\n"
      "  { lhs: 4, nrhs: 1 },\n"
      "  { lhs: 5, nrhs: 3 },\n"
      "  { lhs: 5, nrhs: 1 },\n"
      "  { lhs: 6, nrhs: 1 },\n"
      "// section 11: reduce cases\n"
      "      default:\n"
      "      /* (0) s ::= e */ this.yytestcase(yyruleno==0);\n"
      "      /* (1) e ::= e PLUS t */ this.yytestcase(yyruleno==1);\n"
      "      /* (2) e ::= t (OPTIMIZED OUT) */ assert(yyruleno!=2);\n"
      "      /* (3) t ::= ID */ this.yytestcase(yyruleno==3);\n"
      "        break;\n"
      "// section 12: parse failure\n"
      "// section 13: syntax error\n"
      "  throw this.yySyntaxErrorObject(yymajor, yyminor);\n"
      "// section 14: parse accept\n"
      "// section 15: code\n"
      "// the rest, after section 15: copied after the %code\n";
  // The whole file is compared, so a change of spacing or order in any section shows up here.
  EXPECT_EQ(want, file);
}

TEST(ParserFile, OptionalConstantsAndTheFallbackTable) {
  Grammar* g = testing::AnalyseGrammar(
      "%stack_size {  2*50 }\n"
      "%fallback ID KEYWORD_ONE K2.\n"
      "%wildcard ANY.\n"
      "%token_prefix TK_\n"
      "s ::= ID ANY KEYWORD_ONE K2 OTHER.\n"
      "s ::= error.\n");
  std::string file = Generate(g, "sections.js");
  // $ 0, ID 1, KEYWORD_ONE 2, K2 3, ANY 4, OTHER 5, error 6, s 7.
  EXPECT_EQ("// section 2: token codes\n"
            "this.TK_ID                             =  1;\n"
            "this.TK_KEYWORD_ONE                    =  2;\n"
            "this.TK_K2                             =  3;\n"
            "this.TK_ANY                            =  4;\n"
            "this.TK_OTHER                          =  5;\n",
            Between(file, "// section 2", "// section 3"));
  // The stack size is copied as written between the braces, blanks included and not evaluated,
  // hence the odd spacing round 2*50. The error symbol gets its constant because a rule uses it.
  EXPECT_EQ("// section 3: constants\n"
            "this.YYNOCODE = 9;\n"
            "this.YYWILDCARD = 4;\n"
            "this.YYSTACKDEPTH =   2*50 ;\n"
            "this.YYERRORSYMBOL = 6;\n"
            "this.YYFALLBACK = true;\n",
            Between(file, "// section 3", "this.YYNSTATE"));
  // The table stops at the last token that has a fallback.
  EXPECT_EQ("// section 5: fallback\n"
            "    0,  /*          $ => nothing */\n"
            "    0,  /*         ID => nothing */\n"
            "    1,  /* KEYWORD_ONE => ID */\n"
            "    1,  /*         K2 => ID */\n",
            Between(file, "// section 5", "// section 6"));
}

TEST(ParserFile, RepairConstantsOnlyWhenDeclared) {
  // Without a repair declaration the constants are as before.
  EXPECT_EQ(std::string::npos, Generate(testing::AnalyseGrammar(kExpressions), "sections.js").find("REPAIR"));
  // %repair alone: the switch, and no value function for an empty default.
  Grammar* g = testing::AnalyseGrammar("%repair {  }\ns ::= A B.\n");
  std::string file = Generate(g, "sections.js");
  // The braces hold only blanks, which still turns the switch on.
  EXPECT_NE(std::string::npos, file.find("this.YYREPAIR = 1;\n"));
  EXPECT_EQ(std::string::npos, file.find("yyRepairValue"));
  // A value without %repair: a case per declared token (B, named first, is 1), trimmed,
  // and undefined for the others; no switch.
  g = testing::AnalyseGrammar("%repair_value B { 'b' }\ns ::= A B.\n");
  file = Generate(g, "sections.js");
  // The search is case-sensitive, so the yyRepairValue function in this file does not match it.
  EXPECT_EQ(std::string::npos, file.find("YYREPAIR"));
  EXPECT_EQ("this.yyRepairValue = function (yymajor) {\n"
            "  switch (yymajor) {\n"
            "    case 1: /* B */ return ('b');\n"
            "    default: return undefined;\n"
            "  }\n"
            "};\n",
            Between(file, "this.yyRepairValue", "this.YYNSTATE"));
}

TEST(ParserFile, ErrorSymbolLineOnlyWhenTheGrammarUsesIt) {
  Grammar* g = testing::AnalyseGrammar(kExpressions);
  // The symbol name table lists "error" for this grammar all the same; only the constant depends
  // on a rule using it.
  EXPECT_EQ(std::string::npos, Generate(g, "sections.js").find("YYERRORSYMBOL"));
}

TEST(ParserFile, ParserNameReplacesParseInTheTemplate) {
  Grammar* g = testing::AnalyseGrammar(kExpressions);
  std::string file = Generate(g, "mini.js");
  EXPECT_NE(std::string::npos, file.find("function Parse() {\n"));
  EXPECT_NE(std::string::npos, file.find("module.exports = Parse;\n"));

  g = testing::AnalyseGrammar(std::string("%name Calc\n") + kExpressions);
  file = Generate(g, "mini.js");
  // Stricter than the replacement itself: write_template_line keeps a "Parse" that follows a
  // letter, so this also requires that mini.js holds none.
  EXPECT_EQ(std::string::npos, file.find("Parse")) << "no Parse preceded by a non-letter is left";
  EXPECT_NE(std::string::npos, file.find("function Calc() {\n"));
  EXPECT_NE(std::string::npos, file.find("Calc.prototype.yy_reduce = function"));
  EXPECT_NE(std::string::npos, file.find("module.exports = Calc;\n"));
}

TEST(ParserFile, ArraysGoTenValuesToALineWithTheIndexOfTheFirst) {
  std::string c99 = testing::ReadFile(std::string(VESK_SOURCE_DIR) + "/tests/grammars/c99.y");
  ASSERT_FALSE(c99.empty());
  ::testing::internal::CaptureStderr();
  Grammar* g = testing::AnalyseGrammar(c99);
  std::string file = Generate(g, "sections.js");
  ::testing::internal::GetCapturedStderr();
  std::vector<std::string> lines = Lines(file);
  const std::regex open("^this\\.(yy_[a-z_]+) = \\[$");
  // Group 1 is the index in the row's comment and group 2 the values, each with its leading blanks
  // and its comma.
  const std::regex row("^ /\\* +([0-9]+) \\*/ ((  *-?[0-9]+,)+)$");
  int arrays = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, open)) continue;
    arrays++;
    std::string name = m[1];
    int count = 0;
    // Advances the outer loop's i as well, so the scan resumes after the closing bracket.
    for (i++; i < lines.size() && lines[i] != "];"; i++) {
      std::smatch r;
      ASSERT_TRUE(std::regex_match(lines[i], r, row)) << name << ": " << lines[i];
      // The index must equal the number of values already seen: 0, 10, 20 and so on.
      EXPECT_EQ(count, std::stoi(r[1])) << name;
      int values = 0;
      std::string body = r[2];
      // A value takes six characters: a blank, four for the number and a comma. A number wider
      // than four would push the comma out of place and fail here.
      for (size_t k = 0; k + 6 <= body.size(); k += 6, values++) {
        EXPECT_EQ(',', body[k + 5]) << name << ": values are 4 wide: " << lines[i];
      }
      EXPECT_EQ(body.size(), static_cast<size_t>(values) * 6) << lines[i];
      count += values;
      bool last = i + 1 < lines.size() && lines[i + 1] == "];";
      if (!last) {
        EXPECT_EQ(10, values) << name << ": only the last line is short";
      }
    }
    // Both arrays are read with one index, so they must be equally long.
    if (name == "yy_action" || name == "yy_lookahead") {
      EXPECT_EQ(g->nActionTab, count);
    }
    if (name == "yy_default") {
      EXPECT_EQ(g->nxState, count);
    }
  }
  // Action, lookahead, shift offsets, reduce offsets and defaults. Without this count the loop
  // would pass even if no array matched the pattern.
  EXPECT_EQ(5, arrays);
  // Makes sure the tables are long enough to fill many rows; a short one would leave the ten-value
  // rule untested.
  EXPECT_GT(g->nActionTab, 100);
}

// Every "// line N \"gram.js\"" must name the line that follows it.
void ExpectTrueSelfDirectives(const std::string& file, const std::string& outname, int* count) {
  std::vector<std::string> lines = Lines(file);
  const std::string self = " \"" + outname + "\"";
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& l = lines[i];
    // Directives that name another file, such as the grammar, end differently and are skipped.
    if (l.rfind("// line ", 0) != 0 || l.size() < self.size() ||
        l.compare(l.size() - self.size(), self.size(), self) != 0) {
      continue;
    }
    ++*count;
    EXPECT_EQ(static_cast<int>(i) + 2, std::stoi(l.substr(8))) << "at line " << i + 1 << ": " << l;
  }
}

// The blocks mix one-line and multi-line code, with and without a newline before the closing
// brace, so the copied texts take up different numbers of lines and a miscounted line gives a
// wrong directive.
const char* kEverything =
    "%name Calc\n"
    "%include {\n  const log = [];\n  function note(s) { log.push(s); }\n}\n"
    "%token_destructor { note(\"token \" + $$); }\n"
    "%default_destructor {\n  note(\"value\");\n}\n"
    "%destructor list { note(\"list \" + $$.length);\n}\n"
    "%syntax_error {\nnote(\"syntax error\");\n}\n"
    "%parse_failure { note(\"failed\"); }\n"
    "%parse_accept {\n  note(\"accepted\");\n}\n"
    "%stack_overflow { note(\"overflow\"); }\n"
    "%code {\nCalc.log = log;\n}\n"
    "%left PLUS.\n"
    "%left TIMES.\n"
    "prog(P) ::= list(L). {\n  P = L;\n}\n"
    "list(A) ::= list(B) COMMA expr(E). { A = B; A.push(E); }\n"
    "list(A) ::= expr(E). { A = [E]; }\n"
    "expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }\n"
    "expr(A) ::= expr(B) TIMES expr(C). {\n  A = B * C;\n}\n"
    "expr(A) ::= LP expr(B) RP. { A = B; }\n"
    "expr(A) ::= NUM(N). { A = N; }\n"
    "expr ::= error.\n";

TEST(ParserFile, DirectivesNameTheTrueNextLine) {
  Grammar* g = testing::AnalyseGrammar(kEverything, true, true);
  ASSERT_EQ(0, g->errorCnt);
  std::string outname;
  std::string file = Generate(g, "mini.js", &outname);
  int count = 0;
  ExpectTrueSelfDirectives(file, outname, &count);
  // include, three destructors, the declaration texts and seven rules.
  EXPECT_GE(count, 16);
}

}  // namespace
}  // namespace vesk
