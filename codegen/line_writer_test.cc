#include "codegen/line_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/test_output.h"

namespace vesk {
namespace {

TEST(LineWriter, CountsEveryLineBreakWhateverWritesIt) {
  testing::MemoryOutput m;
  EXPECT_EQ(1, m.out()->lineno);
  lw_puts(m.out(), "a\nb");
  EXPECT_EQ(2, m.out()->lineno);
  lw_write(m.out(), "\n\nxx\n", 3);  // only the first three bytes
  EXPECT_EQ(4, m.out()->lineno);
  lw_puts(m.out(), "7\nz\n");
  EXPECT_EQ(6, m.out()->lineno);
  lw_puts(m.out(), "");
  EXPECT_EQ(6, m.out()->lineno);
  EXPECT_EQ("a\nb\n\nx7\nz\n", m.text());
}

// Lines end as JavaScript ends them: "\n", "\r", "\r\n" once, U+2028 and
// U+2029, also when a write splits the sequence.
TEST(LineWriter, CountsTheLineEndsOfJavaScript) {
  struct Case {
    std::vector<std::string> writes;
    int lines;  // line breaks in all
  };
  const std::string LS = "\xE2\x80\xA8", PS = "\xE2\x80\xA9";
  const Case cases[] = {
      {{"a\rb"}, 1},
      {{"a\r\nb\n"}, 2},
      {{"a\r", "\nb"}, 1},
      {{"\r\r\n\n"}, 3},
      {{"a" + LS + "b" + PS}, 2},
      {{"\xE2", "\x80\xA8"}, 1},
      {{"\xE2\x80", "\xA9\n"}, 2},
      {{"\xE2\x80\xA7\xA8 \x80\xA8"}, 0},  // not the characters
      {{"\xC3\xA9\n"}, 1},
  };
  for (const Case& c : cases) {
    testing::MemoryOutput m;
    std::string all;
    for (const std::string& w : c.writes) {
      lw_write(m.out(), w.data(), w.size());
      all += w;
    }
    EXPECT_EQ(1 + c.lines, m.out()->lineno) << all;
  }
}

// Copied text records its grammar lines, which end at "\n" only, on the
// file's lines, which end as JavaScript ends them.
TEST(LineWriter, RecordsGrammarLinesOnTheFilesLines) {
  testing::MemoryOutput m;
  std::vector<int> origins;
  m.out()->origins = &origins;
  lw_puts(m.out(), "head\n");
  const std::string code = "a\rb\r\nc\xE2\x80\xA8" "d\ne";
  lw_write_from(m.out(), code.data(), code.size(), 10);
  lw_puts(m.out(), "\n");
  // File lines 2 to 6: a, b, c, d, e; grammar lines 10 (a and b: a lone
  // "\r" is no line end of the grammar), 11 (c and d), 12 (e).
  EXPECT_EQ((std::vector<int>{0, 0, 10, 10, 11, 11, 12}), origins);
  EXPECT_EQ(7, m.out()->lineno);
}

}  // namespace
}  // namespace vesk
