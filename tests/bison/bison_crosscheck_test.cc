// Cross-check of the analysis against Bison on the same grammars: the number
// of LR(0) states and of conflicts. Skipped when bison is not installed
// (failed with CI=true).
//
// The relation, found on the grammars below and on the synthetic ones:
// - states: Bison adds the rule $accept: start $end and so two states of its
//   own (after the start symbol, and after $end), so Bison's count is
//   nState + 2, as long as the start symbol occurs on no right-hand side
//   (which this program reports as an error anyway).
// - conflicts: Bison counts per state and token one shift/reduce conflict
//   when a shift meets any reduces, plus one reduce/reduce conflict for each
//   reduce after the first; this program counts one conflict per reduce that
//   loses to the shift or to an earlier reduce. On one token with a shift
//   and k reduces both come to k, and with k reduces alone both come to k-1,
//   so the shift/reduce and reduce/reduce counts of Bison add up to
//   nConflict. Precedence settles shift/reduce conflicts alike in both; the
//   grammars give no reduce/reduce conflict between rules that both have a
//   precedence (this program settles those by precedence, Bison by order).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/fixture/grammar_fixture.h"
#include "tests/fixture/need_tool.h"

namespace vesk::testing {
namespace {

// The same grammar in Bison's format; handles the subset used here:
// precedence declarations, rules with an optional [PREC] mark, empty rules.
std::string ToBison(const std::string& vesk) {
  std::regex decl(R"(^\s*%(left|right|nonassoc)\s+([^.]*)\.\s*$)");
  std::regex rule(R"(^\s*(\w+)\s*::=\s*([^.]*)\.\s*(\[(\w+)\])?\s*$)");
  std::set<std::string> tokens;
  std::vector<std::string> tokenOrder, decls, rules;
  std::string start;
  std::stringstream in(vesk);
  std::string line;
  auto note = [&](const std::string& words) {
    std::stringstream ws(words);
    std::string w;
    while (ws >> w)
      if (isupper((unsigned char)w[0]) && tokens.insert(w).second) tokenOrder.push_back(w);
  };
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, m, decl)) {
      decls.push_back("%" + m[1].str() + " " + m[2].str());
    } else if (std::regex_match(line, m, rule)) {
      if (start.empty()) start = m[1];
      note(m[2]);
      std::string body = m[2].str();
      if (body.find_first_not_of(' ') == std::string::npos) body = "%empty";
      if (m[4].matched) body += " %prec " + m[4].str();
      rules.push_back(m[1].str() + " : " + body + " ;");
    } else if (line.find_first_not_of(" \t") != std::string::npos) {
      ADD_FAILURE() << "cannot convert: " << line;
    }
  }
  std::string out;
  for (const std::string& t : tokenOrder) out += "%token " + t + "\n";
  for (const std::string& d : decls) out += d + "\n";
  out += "%start " + start + "\n%%\n";
  for (const std::string& r : rules) out += r + "\n";
  return out;
}

struct BisonCounts {
  int states = -1;
  int conflicts = -1;
};

BisonCounts RunBison(const std::string& dir, const std::string& file) {
  BisonCounts c;
  std::string cmd = "cd '" + dir + "' && bison -v -o bison_out.c '" + file +
                    "' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) return c;
  std::stringstream in(ReadFile(dir + "/bison_out.output"));
  std::regex state(R"(^State \d+$)");
  std::regex conf(R"(^State \d+ conflicts:(?: (\d+) shift/reduce,?)?(?: (\d+) reduce/reduce)?)");
  std::string line;
  c.states = c.conflicts = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_match(line, state)) c.states++;
    if (std::regex_search(line, m, conf)) {
      if (m[1].matched) c.conflicts += std::stoi(m[1]);
      if (m[2].matched) c.conflicts += std::stoi(m[2]);
    }
  }
  return c;
}

void Compare(const std::string& name, const std::string& vesk, const std::string& bison) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/g.y", bison);
  BisonCounts b = RunBison(dir, "g.y");
  ASSERT_GE(b.states, 0) << name << ": bison failed";
  ::testing::internal::CaptureStderr();
  Grammar* g = AnalyseGrammar(vesk);
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_GT(g->nState, 0) << name << ": " << err;
  EXPECT_EQ(b.states, g->nState + 2) << name;
  EXPECT_EQ(b.conflicts, g->nConflict) << name;
}

struct Case {
  const char* name;
  const char* grammar;
};

const Case kCases[] = {
    {"expressions with precedence",
     "%left PLUS MINUS.\n%left TIMES DIVIDE.\n%right POW.\n%right NOT.\n"
     "prog ::= stmts.\nstmts ::= stmts stmt.\nstmts ::= .\n"
     "stmt ::= expr SEMI.\nstmt ::= ID ASSIGN expr SEMI.\n"
     "expr ::= expr PLUS expr.\nexpr ::= expr MINUS expr.\n"
     "expr ::= expr TIMES expr.\nexpr ::= expr DIVIDE expr.\n"
     "expr ::= expr POW expr.\nexpr ::= MINUS expr. [NOT]\n"
     "expr ::= NOT expr.\nexpr ::= LP expr RP.\nexpr ::= ID.\nexpr ::= NUM.\n"},
    {"empty rules",
     "unit ::= decls.\ndecls ::= decls decl.\ndecls ::= .\n"
     "decl ::= mods type ID init SEMI.\nmods ::= mods MOD.\nmods ::= .\n"
     "type ::= INT.\ntype ::= FLOAT.\ntype ::= type STAR.\n"
     "init ::= .\ninit ::= EQ NUM.\ninit ::= EQ LB list RB.\n"
     "list ::= list COMMA NUM.\nlist ::= NUM.\nlist ::= .\n"},
    {"conflicts",
     "s ::= stmt.\nstmt ::= IF cond THEN stmt.\n"
     "stmt ::= IF cond THEN stmt ELSE stmt.\nstmt ::= OTHER.\n"
     "stmt ::= x W.\nstmt ::= y W.\nstmt ::= Z Z V.\nx ::= Z.\ny ::= Z.\n"
     "cond ::= cond AND cond.\ncond ::= C.\n"
     "stmt ::= p.\nstmt ::= q.\nstmt ::= r.\np ::= U.\nq ::= U.\nr ::= U.\n"},
    {"non-associative and right-associative",
     "%nonassoc EQ LT.\n%right ASSIGN.\n%left PLUS.\n"
     "s ::= e.\ne ::= e EQ e.\ne ::= e LT e.\ne ::= e ASSIGN e.\n"
     "e ::= e PLUS e.\ne ::= ID.\ne ::= LP e RP.\n"},
    // LR(1) but not LALR(1): the state after C is reached from the states
    // after A and after B, and its merged lookaheads give two conflicts.
    {"lookaheads merged from two predecessors",
     "s ::= A x D.\ns ::= B y D.\ns ::= A y E.\ns ::= B x E.\n"
     "x ::= C.\ny ::= C.\n"},
};

TEST(BisonCrossCheck, HandwrittenGrammars) {
  VESK_NEED_TOOL("bison");
  for (const Case& c : kCases) Compare(c.name, c.grammar, ToBison(c.grammar));
}

// The real grammars kept with the tests, each in both formats.
TEST(BisonCrossCheck, RealGrammars) {
  VESK_NEED_TOOL("bison");
  for (const char* name : {"c99", "go", "postgres"}) {
    std::string base = std::string(VESK_SOURCE_DIR) + "/tests/grammars/" + name;
    Compare(name, ReadFile(base + ".y"), ReadFile(base + ".bison.y"));
  }
}

TEST(BisonCrossCheck, SyntheticGrammars) {
  VESK_NEED_TOOL("bison");
  VESK_NEED_TOOL("node");
  struct Size {
    int rules, terminals, seed;
  };
  for (Size s : {Size{300, 60, 3}, Size{800, 150, 11}}) {
    std::string dir = MakeTempDir();
    std::string base = dir + "/synth";
    std::string cmd = std::string("node '") + VESK_SOURCE_DIR +
                      "/bench/gen/synth.js' --rules " + std::to_string(s.rules) +
                      " --terminals " + std::to_string(s.terminals) + " --seed " +
                      std::to_string(s.seed) + " --out '" + base + "' >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Compare("synthetic " + std::to_string(s.rules), ReadFile(base + ".y"),
            ReadFile(base + ".bison.y"));
  }
}

}  // namespace
}  // namespace vesk::testing
