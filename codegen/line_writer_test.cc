/*
 * Checks that the line counter follows the bytes really written, from one call to the next.
 */
#include "codegen/line_writer.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vesk
