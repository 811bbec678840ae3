// The reader on damaged input: every prefix of real grammars, mutated
// grammars and random bytes must be read to a clean end, never past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "reader/loader.h"
#include "reader/reader.h"
#include "reader/reader_state.h"
#include "reader/tokenizer.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

// Uses every construct of the grammar language once or more.
const char kRichGrammar[] = R"(// A grammar with one of everything.
%name Rich
%include { #include "x.h" /* } */ char c = '}'; }
%token_prefix TK_
%token_type {Token*}
%extra_argument { Ctx* ctx }
%left PLUS MINUS.
%right POW.
%nonassoc EQ.
%destructor expr { free($$); }
%type expr {Node*}
%fallback ID KW1 KW2.
%wildcard ANY.
%token_class num INT|FLOAT/HEX.
%ifdef NOPE
skipped ::= NEVER.
%endif
%ifndef NOPE
kept ::= ALWAYS.
%endif
prog ::= exprs(L). { result = L; }
exprs(A) ::= exprs(B) SEMI expr(C). { A = append(B, C); // "}"
}
exprs ::= .
expr(A) ::= expr(B) PLUS|MINUS expr(C). [PLUS] { A = op(B, C); }
expr ::= num(N). { "\"}" ; N; }
expr ::= LP expr RP.
/* trailing comment */ {code}
)";

struct Checked {
  ReaderState* rs;
  int lastLine;
  int maxLine;
};

// Checks each token before the machine sees it: never empty, lines never
// going back and never beyond the text.
void CheckingSink(void* ctx, const char* token, int line) {
  auto* c = static_cast<Checked*>(ctx);
  EXPECT_NE(token[0], 0);
  EXPECT_GE(line, c->lastLine);
  EXPECT_LE(line, c->maxLine);
  c->lastLine = line;
  ReaderSink(c->rs, token, line);
}

// Runs the %ifdef pass, the tokenizer and the machine over `text`, held in a
// block of exactly its size plus the terminator, so the sanitizer catches
// any read past the end.
void ReadText(const std::string& text) {
  char* block = static_cast<char*>(malloc(text.size() + 1));
  memcpy(block, text.data(), text.size());
  block[text.size()] = 0;
  Grammar g;
  g.filename = "fuzz.y";
  auto rs = std::make_unique<ReaderState>();
  rs->grammar = &g;
  Preprocess(block);
  int newlines = 0;
  for (size_t i = 0; block[i]; i++) newlines += block[i] == '\n';
  Checked c{rs.get(), 1, newlines + 1};
  g.errorCnt += Tokenize(block, g.filename, CheckingSink, &c);
  free(block);
}

std::string Mutate(std::string text, std::mt19937& rng) {
  int edits = 1 + rng() % 6;
  for (int e = 0; e < edits && !text.empty(); e++) {
    size_t at = rng() % text.size();
    switch (rng() % 3) {
      case 0: text[at] = static_cast<char>(rng() % 256); break;
      case 1: text.erase(at, 1 + rng() % 8); break;
      default: text.insert(at, 1, "{}()[]\"'/*|.%:=\\\n"[rng() % 17]); break;
    }
  }
  return text;
}

TEST(ReaderRobustness, EveryPrefixOfRealGrammars) {
  testing::ReadGrammar("");  // fresh tables
  std::string c99 = testing::ReadFile(VESK_SOURCE_DIR "/tests/grammars/c99.y");
  ASSERT_GT(c99.size(), 1000u);
  std::string rich = kRichGrammar;
  ::testing::internal::CaptureStderr();
  for (size_t n = 0; n <= rich.size(); n++) ReadText(rich.substr(0, n));
  // Rules are never freed, so the long grammar is cut at every 13th byte.
  for (size_t n = 0; n <= c99.size(); n += 13) ReadText(c99.substr(0, n));
  ReadText(c99);
  ::testing::internal::GetCapturedStderr();
}

TEST(ReaderRobustness, RandomBytesAndMutatedGrammars) {
  testing::ReadGrammar("");
  std::mt19937 rng(20240601);
  const char kAlphabet[] = "aZ_9 \n\t{}()[]\"'/*|.%:=\\#<>";
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3000; i++) {
    std::string text(rng() % 200, ' ');
    bool anyByte = i % 2 == 0;
    for (char& ch : text)
      ch = anyByte ? static_cast<char>(rng() % 256) : kAlphabet[rng() % (sizeof kAlphabet - 1)];
    ReadText(text);
  }
  for (int i = 0; i < 1500; i++) ReadText(Mutate(kRichGrammar, rng));
  ::testing::internal::GetCapturedStderr();
}

TEST(ReaderRobustness, WholeReaderAndReprintOnMutatedGrammars) {
  ::testing::internal::CaptureStderr();
  Grammar* clean = testing::ReadGrammar(kRichGrammar);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(clean->nRule, 7);  // the %ifdef rule is dropped
  std::mt19937 rng(7);
  int reprinted = 0;
  for (int i = 0; i < 300; i++) {
    std::string text = Mutate(kRichGrammar, rng);
    std::string copy = text + '\0';
    if (Preprocess(copy.data()) != 0) continue;  // the real run ends there
    ::testing::internal::CaptureStderr();
    Grammar* g = testing::ReadGrammar(text);
    ::testing::internal::GetCapturedStderr();
    if (g->errorCnt > 0 || g->nRule == 0) continue;
    ::testing::internal::CaptureStdout();
    Reprint(g);
    EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
    reprinted++;
  }
  EXPECT_GT(reprinted, 0);
}

}  // namespace
}  // namespace vesk
