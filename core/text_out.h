// The text formatter of every writer: appending text, padded decimal numbers,
// rule texts and line directives to a string, or laying out a line's fields
// at once. Widths mean what they mean in printf's %*s and %*d.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/model.h"

namespace vesk {

/// Appends `text` padded with spaces to |width| bytes: right-justified when
/// width is positive, left-justified when negative, as is when 0.
void put_text(std::string* out, std::string_view text, int width = 0);

/// Appends the decimal form of `v`, sign included, padded as put_text pads.
void put_int(std::string* out, long v, int width = 0);

/// The pieces under put_text and put_int, for a writer that lays out a whole
/// line at once: text_room grows `out` by `most` blanks and returns where
/// they begin; the place_ functions put a field there, leaving its padding
/// blank, and return the field's end; text_close cuts `out` back to end at
/// the last field's end.
inline char* text_room(std::string* out, size_t most) {
  const size_t at = out->size();
  out->resize(at + most, ' ');
  return out->data() + at;
}
inline void text_close(std::string* out, const char* end) {
  out->resize(static_cast<size_t>(end - out->data()));
}
/// |width|, the least number of bytes a field takes.
inline size_t field_width(int width) {
  return static_cast<size_t>(width < 0 ? -static_cast<long>(width) : width);
}
/// `text` in a field of max(size, |width|) blanks at p, as put_text pads it.
inline char* place_text(char* p, std::string_view text, int width = 0) {
  const size_t n = text.size();
  const size_t w = std::max(n, field_width(width));
  if (n > 0) memcpy(width > 0 ? p + (w - n) : p, text.data(), n);  // an empty view may hold null
  return p + w;
}

/// The longest decimal form of a long, its sign included.
constexpr size_t kIntDigits = 20;

/// `v` in a field of at most max(kIntDigits, |width|) blanks at p, as
/// put_int pads it.
inline char* place_int(char* p, long v, int width = 0) {
  // The two digits of each number below 100.
  static constexpr char kDigitPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  // Works on the unsigned magnitude so that the most negative value prints.
  unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  // The number of digits: the magnitude is at most 2^63, 19 digits.
  size_t digits = 1;
  for (unsigned long power = 10; digits < 19 && u >= power; power *= 10) digits++;
  const size_t n = digits + (v < 0);
  const size_t w = std::max(n, field_width(width));
  char* q = width > 0 ? p + (w - n) : p;
  if (v < 0) *q++ = '-';
  // The digits from the last, two at a time.
  char* d = q + digits;
  while (u >= 100) {
    d -= 2;
    memcpy(d, kDigitPairs + 2 * (u % 100), 2);
    u /= 100;
  }
  if (u >= 10) {
    memcpy(d - 2, kDigitPairs + 2 * u, 2);
  } else {
    d[-1] = static_cast<char>('0' + u);
  }
  return p + w;
}

/// Appends the rule as the report, the parser file and the reprint show it,
/// "lhs ::= a B|C", with " *" at position `cursor` (none when it is outside
/// 0..nrhs). A compound shows its members joined by "|", a token class
/// without members its own name.
/// Once RuleText_build has run, the rule's text is copied rather than made
/// again from its symbols' names.
void put_rule_text(std::string* out, const Rule* rp, int cursor = -1);

/// Makes every rule's text once, in the arena, for put_rule_text to copy: the
/// report shows each rule at every cursor position of every state holding
/// it. The symbols' names must not change afterwards.
void RuleText_build(Grammar* g);

/// Appends the line directive `// line N "file"` and its line break, with
/// every backslash of the file name doubled and its line ends written as the
/// escapes of a string literal (\n, \r, \u2028, \u2029), so that the
/// directive stays one comment line.
void put_line_directive(std::string* out, int line, const char* filename);

}  // namespace vesk
