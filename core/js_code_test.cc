#include "core/js_code.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vesk {
namespace {

// The plain reading of a regular expression from its "/": each try on its
// own, to the closing "/" outside a class or to the line's end.
const char* PlainRegexEnd(const char* p) {
  bool inClass = false;
  for (p++; *p && *p != '\n' && *p != '\r'; p++) {
    if (*p == '\\') {
      if (p[1] == 0 || p[1] == '\n' || p[1] == '\r') return nullptr;
      p++;
    } else if (*p == '[') {
      inClass = true;
    } else if (*p == ']') {
      inClass = false;
    } else if (*p == '/' && !inClass) {
      return p + 1;
    }
  }
  return nullptr;
}

// The marks of the tries that failed (note [failed regular expressions])
// give every try the plain end: random lines of the bytes that matter, each
// "/" tried in order as the scanner tries them (the next after a success's
// end, or after the "/" of a failure).
TEST(JsRegexEnd, AgreesWithThePlainReading) {
  std::mt19937 rng(7);
  const char alphabet[] = "/[]\\x\n";
  for (int round = 0; round < 3000; round++) {
    std::string text;
    const int len = int(rng() % 24);
    for (int i = 0; i < len; i++) text += alphabet[rng() % (sizeof alphabet - 1)];
    JsScan s;
    const char* p = text.c_str();
    while (*p) {
      if (*p != '/') {
        p++;
        continue;
      }
      const char* want = PlainRegexEnd(p);
      ASSERT_EQ(want, JsRegexEnd(&s, p)) << "text \"" << text << "\", try at " << (p - text.c_str());
      p = want ? want : p + 1;
    }
  }
}

// What the bytes of a block are: regular expressions after an operator
// and after "(", a division after a value, and a "/" whose line ends
// first a division, also on a line of many such.
TEST(JsCodeMask, RegularExpressionsAndDivisions) {
  struct Case {
    const char* code;
    const char* mask;  // 1 for a byte of code, 0 for literal text or a comment
  } cases[] = {
      {"a=/}/;", "110001"},
      {"x(/[/]/)", "11000001"},
      {"b/2/c", "11111"},
      {"/[/[/[\n/a/", "1111111000"},
  };
  for (const Case& c : cases) {
    std::vector<char> mask = JsCode_mask(c.code);
    std::string got;
    for (char m : mask) got += m ? '1' : '0';
    EXPECT_EQ(c.mask, got) << c.code;
  }
}

}  // namespace
}  // namespace vesk
