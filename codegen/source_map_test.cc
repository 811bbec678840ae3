// The source map's JSON text: one group per line of the parser file, line
// differences as base-64 variable-length quantities, names as URLs.
#include "codegen/source_map.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

TEST(SourceMap, OneSegmentPerLineWithTheLineDifference) {
  // Lines 1 to 6 of the file: unmapped, grammar 3, 4, unmapped, 2, 19.
  // Differences from the previous grammar line (from 0): +2, +1, -2, +17;
  // 17 needs two digits (34 = 2 + 32 with the continuation bit, then 1).
  std::vector<int> origins = {0, 0, 3, 4, 0, 2, 19};
  EXPECT_EQ(
      "{\"version\":3,\"file\":\"gram.js\",\"sources\":[\"gram.y\"],\"names\":[],"
      "\"mappings\":\"A;AAEA;AACA;A;AAFA;AAiBA\"}\n",
      source_map_text(origins, "gram.js", "gram.y"));
  EXPECT_EQ(
      "{\"version\":3,\"file\":\"a.js\",\"sources\":[\"a.y\"],\"names\":[],\"mappings\":\"\"}\n",
      source_map_text({0}, "a.js", "a.y"));
}

TEST(SourceMap, NamesArePercentEncoded) {
  EXPECT_EQ("dir/my%20gram%22%25.y", url_path("dir/my gram\"%.y"));
  EXPECT_EQ("a-b_c.d~e", url_path("a-b_c.d~e"));
}

}  // namespace
}  // namespace vesk
