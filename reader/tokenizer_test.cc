// Tests of the grammar tokenizer: token kinds, line counting, code blocks and
// the two unterminated-token errors.
#include "reader/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tables.h"

namespace vesk {
namespace {

// Runs the tokenizer on small inputs and checks the tokens, their lines, the error count and the
// text on standard error. Tokens() makes one run, with Collect() as the sink that flattens the
// tokens into one string; two tests feed it tables of cases, and the last calls Tokenize directly.
// A newline inside a token stays in the flattened string, so expected strings hold it too.
struct Scan {
  std::string tokens;  // "line:text" per token, one per line
  std::string err;
  int errors = 0;
};

void Collect(void* ctx, const char* token, int line) {
  auto* out = static_cast<std::string*>(ctx);
  *out += std::to_string(line) + ":" + token + "\n";
}

Scan Tokens(const std::string& input) {
  // Must come before Tokenize, which interns each token through Strsafe.
  Strsafe_init();
  // Tokenize briefly writes a NUL behind each token, so it gets a writable copy with its own
  // terminator.
  std::vector<char> text(input.begin(), input.end());
  text.push_back(0);
  Scan s;
  ::testing::internal::CaptureStderr();
  s.errors = Tokenize(text.data(), "F", Collect, &s.tokens);
  s.err = ::testing::internal::GetCapturedStderr();
  // The hand-over leaves the text as it was.
  EXPECT_EQ(std::string(text.data()), input.substr(0, strlen(input.c_str())));
  return s;
}

struct Case {
  const char* input;
  const char* tokens;
};

// The input gives these tokens and no error.
void ExpectTokens(const Case& c) {
  Scan s = Tokens(c.input);
  EXPECT_EQ(s.tokens, c.tokens) << "input: " << c.input;
  EXPECT_EQ(s.errors, 0) << "input: " << c.input;
  EXPECT_EQ(s.err, "") << "input: " << c.input;
}

TEST(Tokenizer, TokenKinds) {
  const Case cases[] = {
      {"expr(A)", "1:expr\n1:(\n1:A\n1:)\n"},
      {"x ::= y.", "1:x\n1:::=\n1:y\n1:.\n"},
      {"::x", "1::\n1::\n1:x\n"},
      {"A|B|C", "1:A\n1:|B\n1:|C\n"},
      {"A | B", "1:A\n1:|\n1:B\n"},
      {"A/b_1/C", "1:A\n1:/b_1\n1:/C\n"},
      {"A|9", "1:A\n1:|\n1:9\n"},
      {"9abc_d _x", "1:9abc_d\n1:_\n1:x\n"},
      {"%left [X] / ", "1:%\n1:left\n1:[\n1:X\n1:]\n1:/\n"},
      {"a\x80\xff", "1:a\n1:\x80\n1:\xff\n"},
      // A UTF-8 character is one token however many bytes it takes; a
      // lone continuation byte or a cut-off character is one of its own.
      {"\xc3\x9cn\xc3\xaf", "1:\xc3\x9c\n1:n\n1:\xc3\xaf\n"},
      {"\xe2\x82\xac\xf0\x9f\x98\x80" "A", "1:\xe2\x82\xac\n1:\xf0\x9f\x98\x80\n1:A\n"},
      {"\xe2\x82 \x82", "1:\xe2\x82\n1:\x82\n"},
      {"{}", "1:{\n"},
      {"\"\"", "1:\"\n"},
      {"\"s\ntr\" b", "1:\"s\ntr\n2:b\n"},
      {"/*/ a", "1:a\n"},
      {"/* x\n y */ a /**/ b", "2:a\n2:b\n"},
      {"// c { \" \na", "2:a\n"},
      {"a// c", "1:a\n"},
      {"a\r\nb\rc\v\fd\te", "1:a\n2:b\n2:c\n2:d\n2:e\n"},
      // Code blocks: nesting, comments and literals do not close them.
      {"{ { } } x", "1:{ { } \n1:x\n"},
      {"{ a /*/ } */ b } x", "1:{ a /*/ } */ b \n1:x\n"},
      {"{ \"}\" '}' // }\n } x", "1:{ \"}\" '}' // }\n \n2:x\n"},
      {"{ '\\'}' } x", "1:{ '\\'}' \n1:x\n"},
      {"{ '\\\\' } x", "1:{ '\\\\' \n1:x\n"},
      {"{ '' \"\" } x", "1:{ '' \"\" \n1:x\n"},
      {"{ / } x", "1:{ / \n1:x\n"},
      {"{ a\n/* \n */ \"\n\" '\\\n' }\nx", "1:{ a\n/* \n */ \"\n\" '\\\n' \n6:x\n"},
  };
  for (const Case& c : cases) ExpectTokens(c);
}

// Code blocks are read as JavaScript: template literals and their
// substitutions, regular expressions where an expression starts, divisions
// after values.
TEST(Tokenizer, CodeBlocksReadAsJavaScript) {
  const Case cases[] = {
      {"{ `it's }` } x", "1:{ `it's }` \n1:x\n"},
      {"{ `a ${ {b: `}${'}'}`}.b } }` } x", "1:{ `a ${ {b: `}${'}'}`}.b } }` \n1:x\n"},
      {"{ `\\` }` } x", "1:{ `\\` }` \n1:x\n"},
      {"{ `$}` } x", "1:{ `$}` \n1:x\n"},
      {"{ `\n${\n}\n` }\nx", "1:{ `\n${\n}\n` \n5:x\n"},
      {"{ s.replace(/'/g, '') } x", "1:{ s.replace(/'/g, '') \n1:x\n"},
      {"{ /[/}]\\/}/ } x", "1:{ /[/}]\\/}/ \n1:x\n"},
      {"{ return /}/; } x", "1:{ return /}/; \n1:x\n"},
      {"{ if (a) /'/.test(b); } x", "1:{ if (a) /'/.test(b); \n1:x\n"},
      {"{ {} /'/.test(b); } x", "1:{ {} /'/.test(b); \n1:x\n"},
      {"{ f(a) / 2 + '/}' } x", "1:{ f(a) / 2 + '/}' \n1:x\n"},
      {"{ a[0] / b / '}' } x", "1:{ a[0] / b / '}' \n1:x\n"},
      {"{ x = {} / 2 / '}' } x", "1:{ x = {} / 2 / '}' \n1:x\n"},
      {"{ a++ / 2 / '}' } x", "1:{ a++ / 2 / '}' \n1:x\n"},
      {"{ a.return / 2 / '}' } x", "1:{ a.return / 2 / '}' \n1:x\n"},
      {"{ 1.5 / 2 / '}' } x", "1:{ 1.5 / 2 / '}' \n1:x\n"},
      // A "/" that cannot end as a regular expression on its line divides.
      {"{ = / '}'\n } x", "1:{ = / '}'\n \n2:x\n"},
      {"{ /* x /*/ } x", "1:{ /* x /*/ \n1:x\n"},
  };
  for (const Case& c : cases) ExpectTokens(c);
}

struct ErrorCase {
  const char* input;
  const char* tokens;
  int line;  // where the unterminated token starts
  const char* err;
};

TEST(Tokenizer, UnterminatedTokensRunToTheEnd) {
  const char* kString =
      "String starting on this line is not terminated before the end of the file.\n";
  const char* kCode =
      "C code starting on this line is not terminated before the end of the file.\n";
  const char* kComment =
      "Comment starting on this line is not terminated before the end of the file.\n";
  const ErrorCase cases[] = {
      {"a \"abc\nd", "1:a\n1:\"abc\nd\n", 1, kString},
      {"\n\n\"", "3:\"\n", 3, kString},
      {"a\n{ x\n", "1:a\n2:{ x\n\n", 2, kCode},
      {"{ { }", "1:{ { }\n", 1, kCode},
      {"{ /* } */", "1:{ /* } */\n", 1, kCode},
      {"{ /*/ }", "1:{ /*/ }\n", 1, kCode},
      {"{ \"x }", "1:{ \"x }\n", 1, kCode},
      {"{ 'x\\' }", "1:{ 'x\\' }\n", 1, kCode},
      {"{ '\\", "1:{ '\\\n", 1, kCode},
      {"{ // }", "1:{ // }\n", 1, kCode},
      {"{ `${ } }", "1:{ `${ } }\n", 1, kCode},
      {"{ ` } ", "1:{ ` } \n", 1, kCode},
      {"{ f(/}/) ", "1:{ f(/}/) \n", 1, kCode},
      // A comment at the top level reads no further: what follows is lost.
      {"a/*", "1:a\n", 1, kComment},
      {"a/* \n", "1:a\n", 1, kComment},
      {"a.\n\n /* x\n y ::= B.\n", "1:a\n1:.\n", 3, kComment},
      {"a /* x */ b /* y *", "1:a\n1:b\n", 1, kComment},
  };
  for (const ErrorCase& c : cases) {
    Scan s = Tokens(c.input);
    EXPECT_EQ(s.tokens, c.tokens) << "input: " << c.input;
    EXPECT_EQ(s.errors, 1) << "input: " << c.input;
    std::string want = "F:" + std::to_string(c.line) + ": " + c.err;
    if (c.err == kCode) {
      want += "F:" + std::to_string(c.line) +
              ": note: the code is JavaScript from \"{\" to its matching \"}\"; braces inside "
              "its strings and comments do not count.\n";
    }
    EXPECT_EQ(s.err, want) << "input: " << c.input;
  }
}

TEST(Tokenizer, StopsAtTheFirstNul) {
  // Built by hand because a const char* table entry would be cut at the NUL, and the b behind it
  // would never reach Tokenize.
  std::vector<char> text = {'a', ' ', 0, 'b', 0};
  std::string tokens;
  Strsafe_init();
  EXPECT_EQ(Tokenize(text.data(), "F", Collect, &tokens), 0);
  EXPECT_EQ(tokens, "1:a\n");
}

}  // namespace
}  // namespace vesk
