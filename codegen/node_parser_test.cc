// Generated parsers run in Node: the tables, the translated code and the
// destructors work together on real input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fixture/grammar_fixture.h"
#include "tests/fixture/need_tool.h"

namespace vesk {
namespace {

const std::string kSource = VESK_SOURCE_DIR;
const std::string kTemplates = kSource + "/tests/templates/";

// Runs a shell command; returns its standard output and error together.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "(cannot run)";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

// Generates dir/gram.js from `grammar` with the test driver template.
std::string GenerateParser(const std::string& grammar, std::vector<std::string> extra = {}) {
  std::string dir = testing::MakeTempDir();
  testing::WriteFile(dir + "/gram.y", grammar);
  extra.push_back("-T" + kTemplates + "mini.js");
  extra.push_back("gram.y");
  testing::RunResult r = testing::RunVesk(extra, dir);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);
  return dir;
}

// Runs dir/gram.js on the tokens of `input` (words "NAME" or "NAME=value").
std::string Drive(const std::string& dir, const std::string& input) {
  std::string args;
  size_t at = 0;
  while (at < input.size()) {
    size_t end = input.find(' ', at);
    if (end == std::string::npos) end = input.size();
    if (end > at) args += " '" + input.substr(at, end - at) + "'";
    at = end + 1;
  }
  return Shell("cd '" + dir + "' && node '" + kTemplates + "drive.js' gram.js" + args);
}

const char* kListCalculator =
    "%name Calc\n"
    "%token_prefix TK_\n"
    "%include {\n  function note(s) { console.log(s); }\n}\n"
    "%token_destructor { note(\"token \" + $$); }\n"
    "%default_destructor { note(\"value \" + $$); }\n"
    "%destructor list {\n  note(\"list \" + $$.length);\n}\n"
    "%syntax_error { note(\"syntax error\"); }\n"
    "%parse_failure { note(\"failed\"); }\n"
    "%parse_accept { note(\"accepted\"); }\n"
    "%left PLUS.\n"
    "%left TIMES.\n"
    "prog(P) ::= list(L). { P = L; }\n"
    "list(A) ::= list(B) COMMA expr(E). { A = B; A.push(E); }\n"
    "list(A) ::= expr(E). { A = [E]; }\n"
    "expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }\n"
    "expr(A) ::= expr(B) TIMES expr(C). {\n  A = B * C;\n}\n"
    "expr(A) ::= LP expr(B) RP. { A = B; }\n"
    "expr(A) ::= NUM(N). { A = N; }\n";

TEST(NodeParser, ComputesValuesAndFreesWhatTheCodeDoesNotTake) {
  VESK_NEED_TOOL("node");
  std::string dir = GenerateParser(kListCalculator);
  // TIMES binds tighter than PLUS; the operator and parenthesis tokens are
  // handed to the token destructor when their rule is reduced.
  EXPECT_EQ("token *\n"
            "token +\n"
            "token +\n"
            "token (\n"
            "token )\n"
            "token ,\n"
            "accepted\n"
            "accept [14,2]\n",
            Drive(dir, "NUM=2 PLUS=+ NUM=3 TIMES=* NUM=4 COMMA=, LP=( NUM=1 PLUS=+ NUM=1 RP=)"));
  // On a syntax error the lookahead and then the stack are destroyed, top
  // first, each value by its own symbol's destructor.
  EXPECT_EQ("token ,\n"
            "syntax error\n"
            "token ;\n"
            "token .\n"
            "list 2\n"
            "failed\n"
            "reject\n",
            Drive(dir, "NUM=1 COMMA=, NUM=2 COMMA=. COMMA=;"));
  EXPECT_EQ("syntax error\ntoken +\ntoken -\nvalue 1\nfailed\nreject\n",
            Drive(dir, "NUM=1 PLUS=- PLUS=+"));
}

TEST(NodeParser, LeftHandValueBuiltApartOrInPlace) {
  VESK_NEED_TOOL("node");
  // The first rule reads B after writing A: built in yylhsminor it still sees
  // the old value. The second says it overwrites B, so A is written in place.
  std::string dir = GenerateParser(
      "r(R) ::= pair(P) SEMI. { R = P; }\n"
      "pair(A) ::= NUM(B) NUM(C). { A = C; A = [A, B]; }\n"
      "pair(A) ::= MARK NUM(B) NUM(C). { A = [B, C]; /*A-overwrites-B*/ }\n"
      "pair(A) ::= EMPTY. { A = 0; }\n"
      "pair ::= .\n");
  EXPECT_EQ("accept [2,1]\n", Drive(dir, "NUM=1 NUM=2 SEMI"));
  EXPECT_EQ("accept [3,4]\n", Drive(dir, "MARK NUM=3 NUM=4 SEMI"));
  EXPECT_EQ("accept 0\n", Drive(dir, "EMPTY SEMI"));
  EXPECT_EQ("reject\n", Drive(dir, "NUM=1 SEMI"));
}

TEST(NodeParser, FallbackAndWildcardTokens) {
  VESK_NEED_TOOL("node");
  std::string dir = GenerateParser(
      "%fallback ID KW KW2.\n"
      "%wildcard ANY.\n"
      "s(S) ::= ID(I) ANY(A). { S = I + A; }\n"
      "s(S) ::= KW(K) KW(L) ANY. { S = \"kw\" + K + L; }\n"
      "s ::= OTHER.\n");
  EXPECT_EQ("accept \"ab\"\n", Drive(dir, "ID=a ANY=b"));
  EXPECT_EQ("accept \"ab\"\n", Drive(dir, "ID=a OTHER=b"));   // OTHER as ANY
  EXPECT_EQ("accept \"ab\"\n", Drive(dir, "KW2=a OTHER=b"));  // KW2 as ID too
  // A token falls back only where it has no action of its own.
  EXPECT_EQ("reject\n", Drive(dir, "KW=a ANY=b"));
  EXPECT_EQ("accept \"kwxy\"\n", Drive(dir, "KW=x KW=y KW"));
  EXPECT_EQ("accept null\n", Drive(dir, "OTHER"));
}

TEST(NodeParser, OptionLLeavesNoLineDirective) {
  std::string dir = GenerateParser(kListCalculator, {"-l"});
  std::string file = testing::ReadFile(dir + "/gram.js");
  EXPECT_EQ(std::string::npos, file.find("// line")) << file;
  EXPECT_NE(std::string::npos, file.find("note(\"token \" + (yypminor));"));
}

}  // namespace
}  // namespace vesk
