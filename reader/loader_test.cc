// Tests of reading the grammar file and of the %ifdef/%ifndef/%endif pass.
#include "reader/loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/tables.h"
#include "reader/reader.h"
#include "tests/fixture/grammar_fixture.h"

namespace vesk {
namespace {

struct PreCase {
  const char* input;
  const char* output;  // the text after the pass
  int open;            // line of an unterminated %ifdef, or 0
};

TEST(Preprocess, BlanksRegionsAndDirectiveLines) {
  const PreCase cases[] = {
      // %ifdef regions are dropped whatever the name, %ifndef ones kept.
      {"%ifdef X\na\n%endif\nb", "        \n \n      \nb", 0},
      {"%ifndef X\na\n%endif\n", "         \na\n      \n", 0},
      // Both kinds nest inside a dropped region.
      {"%ifdef A\nx\n%ifndef B\ny\n%endif\nz\n%endif\nw",
       "        \n \n         \n \n      \n \n      \nw", 0},
      {"%ifndef A\nx\n%ifdef B\ny\n%endif\nz\n%endif\n",
       "         \nx\n        \n \n      \nz\n      \n", 0},
      // An %endif without a region is blanked and ignored.
      {"%endif x\na", "        \na", 0},
      // Only a "%" at the start of a line followed by the word and a blank.
      {" %ifdef X\na", " %ifdef X\na", 0},
      {"a %ifdef X\nb", "a %ifdef X\nb", 0},
      {"%ifdefX\n%ifdef", "%ifdefX\n%ifdef", 0},
      {"%ifdef X\na\n%endif", "        \na\n%endif", 1},
      {"a\n\n%ifdef X\nb\n", "a\n\n        \nb\n", 3},
      // Carriage returns are the blank after a directive and get blanked.
      {"%ifdef\tX\r\na\r\n%endif\r\nb\r\n", "         \n  \n       \nb\r\n", 0},
      // Directives are honoured inside code blocks and comments too.
      {"{\n%ifdef X\ncode\n%endif\n}", "{\n        \n    \n      \n}", 0},
  };
  for (const PreCase& c : cases) {
    std::string text = c.input;
    EXPECT_EQ(Preprocess(text.data()), c.open) << "input: " << c.input;
    if (c.open == 0) {
      EXPECT_EQ(text, c.output) << "input: " << c.input;
    }
  }
}

TEST(Preprocess, LineNumbersSurviveDroppedRegions) {
  ::testing::internal::CaptureStderr();
  Grammar* g = testing::ReadGrammar("%ifdef A\na ::= B.\n\n%endif\n%ifndef B\nb ::= C.\n%endif\n9\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, std::string(g->filename) +
                     ":8: Token \"9\" should be either \"%\" or a nonterminal name.\n");
  EXPECT_EQ(g->nRule, 1);
  EXPECT_EQ(Symbol_find("a"), nullptr);
  EXPECT_NE(Symbol_find("b"), nullptr);
}

TEST(Preprocess, UnterminatedRegionIsAnErrorAndNothingIsRead) {
  ::testing::internal::CaptureStderr();
  Grammar* g = testing::ReadGrammar("a ::= B.\n%ifdef X\nb ::= C.\n%endif");
  EXPECT_EQ("unterminated %ifdef starting on line 2\n", ::testing::internal::GetCapturedStderr());
  EXPECT_EQ(1, g->errorCnt);
  EXPECT_EQ(0, g->nRule);
}

// Reads `path` with a fresh Grammar (the tables set up by ReadGrammar).
Grammar ParseFile(const std::string& path, std::string* err, int errorsBefore = 0) {
  testing::ReadGrammar("");
  Grammar g;
  g.filename = Strsafe(path.c_str());
  g.errorCnt = errorsBefore;
  ::testing::internal::CaptureStderr();
  Parse(&g);
  *err = ::testing::internal::GetCapturedStderr();
  return g;
}

TEST(LoadGrammarFile, ReadingErrors) {
  std::string dir = testing::MakeTempDir();
  std::string err;

  // A file that cannot be opened: the message, then the system's reason.
  Grammar g = ParseFile(dir + "/missing.y", &err);
  EXPECT_EQ(err, dir + "/missing.y:0: Can't open this file for reading.\n" + dir +
                     "/missing.y:0: note: No such file or directory.\n");
  EXPECT_EQ(g.errorCnt, 1);
  EXPECT_EQ(g.rule, nullptr);
  g = ParseFile(dir, &err);
  EXPECT_EQ(err, dir + ":0: Can't open this file for reading.\n" + dir +
                     ":0: note: Is a directory.\n");
  EXPECT_EQ(g.errorCnt, 1);

  // The limit is 100000000 bytes; sparse files cost no disk.
  std::string big = dir + "/big.y";
  testing::WriteFile(big, "");
  ASSERT_EQ(truncate(big.c_str(), 100000001), 0);
  g = ParseFile(big, &err, 2);
  EXPECT_EQ(err, big + ":0: Input file too large.\n");
  EXPECT_EQ(g.errorCnt, 3);
}

TEST(LoadGrammarFile, ShortReadReportsTheSize) {
  // Attribute files of sysfs claim a size of 4096 bytes but yield fewer.
  const char* path = "/sys/devices/system/cpu/online";
  if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is not readable here";
  std::string err;
  Grammar g = ParseFile(path, &err);
  EXPECT_EQ(err, std::string(path) + ":0: Can't read in all 4096 bytes of this file.\n");
  EXPECT_EQ(g.errorCnt, 1);
}

TEST(LoadGrammarFile, FileAtTheLimitIsRead) {
  std::string dir = testing::MakeTempDir();
  std::string path = dir + "/limit.y";
  testing::WriteFile(path, "");
  ASSERT_EQ(truncate(path.c_str(), 100000000), 0);
  std::string err;
  Grammar g = ParseFile(path, &err, 4);
  // Read to its end: its zero bytes are one line's worth of NUL errors.
  EXPECT_EQ(err, path + ":1: A NUL byte on this line: a grammar file is text.\n");
  EXPECT_EQ(g.errorCnt, 5);  // the reader's errors add to the earlier ones
  EXPECT_EQ(g.rule, nullptr);
  unlink(path.c_str());
}

TEST(LoadGrammarFile, NulBytesAreErrorsAndTheRestIsRead) {
  const std::string kNul = ": A NUL byte on this line: a grammar file is text.\n";
  struct {
    std::string text;
    int rules;
    std::vector<int> lines;  // the lines reported, once each
  } cases[] = {
      {"", 0, {}},
      {std::string("\0a ::= B.", 9), 1, {1}},
      {std::string("a ::= B.\0 b ::= C.", 19), 2, {1}},
      {std::string("a ::= B.\0\0\nb ::= C.\0\n\nc ::= \0D.", 31), 3, {1, 2, 4}},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    Grammar* g = testing::ReadGrammar(c.text);
    std::string want;
    for (int line : c.lines) want += std::string(g->filename) + ":" + std::to_string(line) + kNul;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), want);
    EXPECT_EQ(g->errorCnt, static_cast<int>(c.lines.size()));
    EXPECT_EQ(g->nRule, c.rules);
  }
}

}  // namespace
}  // namespace vesk
