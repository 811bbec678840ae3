#include "codegen/line_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // Two of the three bytes are line breaks, so the counter goes from 2 to 4.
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

// The count of random texts made of line-end bytes and their neighbours,
// written in random pieces, against the line ends of the whole text found
// one character at a time: "\r\n" as one, "\r", "\n", U+2028 and U+2029.
TEST(LineWriter, CountsRandomPiecesAsTheWholeText) {
  const char alphabet[] = {'a', '\n', '\r', '\xE2', '\x80', '\xA8', '\xA9', ' '};
  unsigned seed = 12345;
  auto next = [&seed](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int trial = 0; trial < 2000; trial++) {
    std::string text;
    // Mostly plain text, so that long pieces without "\r" or E2 occur.
    const unsigned plainOdds = 1 + next(40);
    for (unsigned i = 0, len = next(200); i < len; i++)
      text += next(plainOdds + 1) == 0 ? alphabet[next(sizeof alphabet)] : (next(8) ? 'x' : '\n');
    int expected = 0;
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '\r') {
        expected++;
        if (i + 1 < text.size() && text[i + 1] == '\n') i++;
      } else if (text[i] == '\n') {
        expected++;
      } else if (text.compare(i, 3, "\xE2\x80\xA8") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
        expected++;
        i += 2;
      }
    }
    testing::MemoryOutput m;
    for (size_t at = 0; at < text.size();) {
      const size_t piece = std::min(text.size() - at, size_t(next(4) == 0 ? 1 + next(3) : next(90)));
      lw_write(m.out(), text.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(1 + expected, m.out()->lineno) << ::testing::PrintToString(text);
    EXPECT_EQ(text, m.text());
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
