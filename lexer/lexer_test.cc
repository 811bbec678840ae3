// The pattern reader's refusals and the %lexer block's reader, on inline
// patterns and grammars.
#include <gtest/gtest.h>

#include <string>

#include "lexer/lexer.h"
#include "lexer/pattern.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

// The position in a message is the reader's index plus one, so it shows where reading stood when
// it gave up. Refused escapes and look-arounds are rewound to their first character: in (a)\1 the
// backslash has index 3, hence character 4. Faults seen after the text was consumed point past it:
// a{2,1} is judged once its closing brace is read, at index 6, hence character 7.
TEST(PatternReader, RefusesWhatADfaCannotRunAndSaysWhere) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"(a)\\1", "a back-reference (\\1); a DFA cannot match back-references at character 4"},
      {"(?<n>a)\\k<n>", "a named back-reference (\\k); a DFA cannot match back-references at character 8"},
      {"a(?=b)", "a look-around assertion; the lexer matches no assertions at character 2"},
      {"(?<!b)a", "a look-around assertion; the lexer matches no assertions at character 1"},
      {"^a", "an anchor (^); the lexer matches no assertions at character 1"},
      {"a$", "an anchor ($); the lexer matches no assertions at character 2"},
      {"a\\b", "a word-boundary assertion (\\b); the lexer matches no assertions at character 2"},
      {"\\p{L}", "a Unicode property escape (\\p); the lexer does not support them at character 1"},
      {"a{2,1}", "a count out of order at character 7"},
      {"[z-a]", "a range out of order at character 5"},
      {"(ab", "an unterminated group at character 4"},
      {"a)", "an unmatched \")\" at character 2"},
      {"*a", "a quantifier with nothing to repeat at character 1"},
      {"a{", "a malformed {m,n} count at character 3"},
      {"\\q", "an escape that JavaScript refuses with the u flag at character 1"},
  };
  for (const Case& c : cases) {
    Regex r;
    std::string error;
    EXPECT_FALSE(Regex_parse(c.pattern, &r, &error)) << c.pattern;
    EXPECT_EQ(error, c.message) << c.pattern;
  }
  // What it reads: escapes, a class with \b as a backspace, counts, lazy
  // quantifiers, named groups.
  for (const char* ok : {"\\u{1F600}\\uD83D\\uDE00\\x41\\cJ", "[\\b\\-\\w]", "a{2}b{1,}c{0,3}?", "(?<x>a)|(?:b)"}) {
    Regex r;
    std::string error;
    EXPECT_TRUE(Regex_parse(ok, &r, &error)) << ok << ": " << error;
  }
}

TEST(LexerBlock, ReadsModesPrioritiesStringsAndCode) {
  Grammar* g = testing::ReadGrammar(R"(%lexer {
  skip "\s+"  // white space
  NUM "\d+" priority 3 { return Number(text); }
  /* a plain string with escapes */
  QUOTE '\'\u{41}\n' { this.begin('str'); }
  mode str {
    CHARS "[^\"]+"
  }
}
prog ::= NUM QUOTE CHARS.
)");
  ReadLexer(g);
  ASSERT_EQ(g->errorCnt, 0);
  const Lexer* lx = g->lexer;
  // An assertion that stops the test, because the checks below index rules 0 to 3.
  ASSERT_EQ(lx->rules.size(), 4u);
  EXPECT_EQ(lx->modes, (std::vector<std::string>{"INITIAL", "str"}));
  EXPECT_EQ(lx->rules[0].sym, nullptr);
  EXPECT_EQ(lx->rules[1].priority, 3);
  // The code is the text between the braces, with its inner spaces kept.
  EXPECT_EQ(lx->rules[1].code, " return Number(text); ");
  EXPECT_EQ(lx->rules[1].line, 3);
  EXPECT_EQ(lx->rules[2].source, "'A\n");
  EXPECT_TRUE(lx->rules[2].literal);
  EXPECT_EQ(lx->rules[2].line, 5);
  // The block writes \" inside the pattern, and source holds the bare quote.
  EXPECT_EQ(lx->rules[3].source, "[^\"]+");
  EXPECT_EQ(lx->rules[3].mode, 1);
  EXPECT_EQ(lx->dfa.start.size(), 2u);
}

TEST(LexerBlock, ReportsFaultsAtTheirLines) {
  struct Case {
    const char* block;
    const char* message;
  } cases[] = {
      {"  A \"(a)\\1\"\n", "F:3: The pattern \"(a)\\1\" of A cannot be read: a back-reference (\\1); a DFA "
                           "cannot match back-references at character 4.\n"},
      {"  A \"a*\"\n", "F:3: The pattern \"a*\" of A matches the empty string.\n"},
      {"  a 'x'\n", "F:3: %lexer: \"a\" is not a token name (a terminal starts with an upper-case letter).\n"},
      {"  A\n", "F:4: %lexer: the rule of A needs a pattern (\"...\") or a string ('...').\n"},
      {"  A 'x' priority z\n", "F:3: %lexer: \"priority\" needs a whole number.\n"},
      // Counted repeats multiply; the subset construction is exponential on
      // (a|b)*a(a|b){n}, which needs 2^(n+1) states.
      {"  A \"((ab){1000}){1000}\"\n",
       "F:3: The pattern \"((ab){1000}){1000}\" of A is too large for the lexer: its counted repeats "
       "make more than 200000 automaton states.\n"},
      {"  A \"(a|b)*a(a|b){16}\"\n",
       "F:3: The %lexer block's patterns make more than 50000 automaton states: simplify them "
       "(counted repeats inside repeats multiply).\n"},
  };
  for (const Case& c : cases) {
    Grammar* g = nullptr;
    std::string text = std::string("prog ::= A.\n%lexer {\n") + c.block + "}\n";
    testing::Messages(text, &g);
    ::testing::internal::CaptureStderr();
    // Capturing began after the grammar was read, so err holds what this call prints.
    ReadLexer(g);
    std::string err = ::testing::internal::GetCapturedStderr();
    const std::string dir = g->filename;
    // Messages carry the grammar's file name, which the expected texts write as F.
    for (size_t at; (at = err.find(dir)) != std::string::npos;) err.replace(at, dir.size(), "F");
    EXPECT_EQ(err, c.message) << c.block;
    EXPECT_GT(g->errorCnt, 0);
  }
}

}  // namespace
}  // namespace vesk
