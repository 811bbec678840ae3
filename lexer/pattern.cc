// The pattern reader: JavaScript RegExp syntax over code points, without the
// parts a DFA cannot run (back-references, look-around, anchors), which it
// refuses with a message that says so.
#include "lexer/pattern.h"

#include <algorithm>

namespace vesk {

constexpr uint32_t kMaxCode = 0x10FFFF;
// A bound of a counted repetition above this is refused: the DFA would copy
// the pattern that many times.
constexpr int kMaxCount = 1000;

// Decodes leniently: a byte that starts no complete sequence becomes a code point of its own
// value, and reading resumes at the next byte, so no input is dropped or refused. For E2 82 AC,
// extra is 2 and cp grows from 2 to 0x82 to 0x20AC.
std::u32string utf8_decode(const std::string& text) {
  std::u32string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    // The number of continuation bytes the lead byte asks for. ASCII, stray continuation bytes and
    // bytes from F8 up get 0 and are taken as they are.
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? (c < 0xF0 ? 2 : 0) : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? c & 7 : extra == 2 ? c & 15 : extra == 1 ? c & 31 : c;
    // The last continuation byte must lie inside the text; with extra 0 this is true for the
    // current byte. The loop below reads text[i + k] only while ok holds, so it stays in bounds.
    bool ok = i + extra < text.size() + (extra ? 0 : 1);
    for (int k = 1; ok && k <= extra; k++) {
      unsigned char d = text[i + k];
      if ((d & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (d & 63);
    }
    if (!ok || extra == 0) {
      out.push_back(c);
      i++;
    } else {
      out.push_back(cp);
      i += extra + 1;
    }
  }
  return out;
}

// The inverse of utf8_decode for well-formed text. The limits are the first code points that need
// two, three and four bytes; 0x20AC falls in the third group and gives E2 82 AC.
void utf8_append(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | cp >> 6));
    out->push_back(static_cast<char>(0x80 | (cp & 63)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | cp >> 12));
    out->push_back(static_cast<char>(0x80 | (cp >> 6 & 63)));
    out->push_back(static_cast<char>(0x80 | (cp & 63)));
  } else {
    out->push_back(static_cast<char>(0xF0 | cp >> 18));
    out->push_back(static_cast<char>(0x80 | (cp >> 12 & 63)));
    out->push_back(static_cast<char>(0x80 | (cp >> 6 & 63)));
    out->push_back(static_cast<char>(0x80 | (cp & 63)));
  }
}

// Restores the CodeSet rule (sorted, disjoint, not adjacent) whatever the order or overlap of the
// ranges given. Touching ranges merge too: a-c and d-f become a-f, because d <= c + 1.
CodeSet CodeSet_union(const CodeSet& a, const CodeSet& b) {
  CodeSet all = a;
  all.insert(all.end(), b.begin(), b.end());
  std::sort(all.begin(), all.end(), [](const CodeRange& x, const CodeRange& y) { return x.lo < y.lo; });
  CodeSet out;
  for (const CodeRange& r : all) {
    if (!out.empty() && r.lo <= out.back().hi + 1) {
      // The maximum matters when a range lies inside the previous one: adding c-d to a-z must not
      // cut it back to a-d.
      out.back().hi = std::max(out.back().hi, r.hi);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

// Walks the gaps between the ranges, so the input must already be sorted and disjoint. An empty
// set gives the full range, and a set that reaches kMaxCode adds no last gap.
CodeSet CodeSet_complement(const CodeSet& a) {
  CodeSet out;
  uint32_t next = 0;
  for (const CodeRange& r : a) {
    // The test also keeps r.lo - 1 from wrapping around when a range starts at 0.
    if (r.lo > next) out.push_back({next, r.lo - 1});
    next = r.hi + 1;
  }
  if (next <= kMaxCode) out.push_back({next, kMaxCode});
  return out;
}

namespace {

Regex set_of(CodeSet s) {
  Regex r;
  r.kind = Regex::SET;
  r.set = std::move(s);
  return r;
}

Regex one(uint32_t cp) { return set_of({{cp, cp}}); }

CodeSet digits() { return {{'0', '9'}}; }
// Listed in code point order, as CodeSet_complement needs for \W.
CodeSet word() { return {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}}; }
// What \s matches in JavaScript: the white space and line terminators.
CodeSet space() {
  return {{0x09, 0x0D}, {0x20, 0x20}, {0xA0, 0xA0}, {0x1680, 0x1680}, {0x2000, 0x200A},
          {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
}
// What "." matches: everything but the line terminators.
CodeSet dot() { return CodeSet_complement({{0x0A, 0x0A}, {0x0D, 0x0D}, {0x2028, 0x2029}}); }

bool is_syntax_char(uint32_t c) {
  // The range test comes before the cast: without it U+0128 would be cut to its low byte 0x28 and
  // pass for "(".
  return c < 128 && std::string_view("^$\\.*+?()[]{}|/").find(static_cast<char>(c)) != std::string_view::npos;
}

// A recursive-descent reader for one pattern. alternation calls sequence, which calls quantified,
// which calls atom, and atom calls alternation again inside a group. They share the cursor i,
// which each leaves just after what it consumed. A false result means that error is set, and
// callers pass it straight up; number is the exception and leaves the message to its caller.
struct PatternReader {
  // Decoded code points, so that positions in messages count characters, not bytes.
  std::u32string s;
  size_t i = 0;
  std::string error;

  // Keeps the first message. The position is taken from i at the moment of the call, so a caller
  // that wants to point at the start of a construct moves i back first.
  bool fail(const std::string& what) {
    if (error.empty()) error = what + " at character " + std::to_string(i + 1);
    return false;
  }
  bool more() const { return i < s.size(); }
  // Gives 0 at the end, but a pattern may also contain a real code point 0. Loops that run until a
  // closing character therefore test more() as well.
  uint32_t peek() const { return i < s.size() ? s[i] : 0; }

  int hex_digit(uint32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Reads exactly n digits. On failure i stays at the offending character and *out is unchanged.
  bool hex(int n, uint32_t* out) {
    uint32_t v = 0;
    for (int k = 0; k < n; k++) {
      int d = more() ? hex_digit(peek()) : -1;
      if (d < 0) return fail("a malformed hexadecimal escape");
      v = v * 16 + d;
      i++;
    }
    *out = v;
    return true;
  }

  // An escape after its backslash: a class (\d \w \s and their negations)
  // or one code point. `inClass` reads \b as a backspace and \- as "-".
  bool escape(bool inClass, CodeSet* out) {
    if (!more()) return fail("a pattern that ends in a backslash");
    const size_t at = i - 1;  // the backslash
    // From here i is past the escape letter. Class escapes return their set directly; the other
    // accepted escapes set cp and leave the switch to share the one-range result at the end.
    uint32_t c = s[i++];
    uint32_t cp = c;
    switch (c) {
      case 'd': *out = digits(); return true;
      case 'D': *out = CodeSet_complement(digits()); return true;
      case 'w': *out = word(); return true;
      case 'W': *out = CodeSet_complement(word()); return true;
      case 's': *out = space(); return true;
      case 'S': *out = CodeSet_complement(space()); return true;
      case 'n': cp = '\n'; break;
      case 'r': cp = '\r'; break;
      case 't': cp = '\t'; break;
      case 'v': cp = '\v'; break;
      case 'f': cp = '\f'; break;
      case '0':
        if (more() && peek() >= '0' && peek() <= '9') {
          i = at;
          return fail("a back-reference (\\0 followed by a digit); a DFA cannot match back-references");
        }
        cp = 0;
        break;
      case 'x':
        if (!hex(2, &cp)) return false;
        break;
      case 'u':
        if (peek() == '{') {
          i++;
          cp = 0;
          int n = 0;
          while (more() && hex_digit(peek()) >= 0) {
            cp = cp * 16 + hex_digit(peek());
            i++;
            // Checked after every digit, so cp is at most 0x10FFFF before the next multiplication
            // by 16 and cannot overflow.
            if (++n > 6 || cp > kMaxCode) return fail("a code point above 10FFFF");
          }
          if (n == 0 || peek() != '}') return fail("a malformed \\u{...} escape");
          i++;
        } else {
          if (!hex(4, &cp)) return false;
          // A surrogate pair written as two escapes is one code point.
          if (cp >= 0xD800 && cp <= 0xDBFF && i + 5 < s.size() + 0 && s[i] == '\\' && s[i + 1] == 'u') {
            size_t save = i;
            i += 2;
            uint32_t low = 0;
            if (hex(4, &low) && low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The second escape is no low surrogate, so it is left to be read on its own. The
              // message that hex may have set is cleared, or it would outlive this attempt; none
              // can have been there before, since a failure ends the reading.
              error.clear();
              i = save;
            }
          }
        }
        break;
      case 'c': {
        uint32_t l = peek();
        if (!((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z'))) return fail("a malformed \\c escape");
        i++;
        // Upper and lower case give the same control code: J is 74 and j is 106, and both leave
        // 10, the line feed.
        cp = l % 32;
        break;
      }
      case 'b':
        if (inClass) {
          cp = 8;
          break;
        }
        i = at;
        return fail("a word-boundary assertion (\\b); the lexer matches no assertions");
      case 'B':
        i = at;
        return fail("a word-boundary assertion (\\B); the lexer matches no assertions");
      case 'k':
        i = at;
        return fail("a named back-reference (\\k); a DFA cannot match back-references");
      case 'p':
      case 'P':
        i = at;
        return fail("a Unicode property escape (\\p); the lexer does not support them");
      default:
        if (c >= '1' && c <= '9') {
          i = at;
          return fail("a back-reference (\\" + std::string(1, static_cast<char>(c)) +
                      "); a DFA cannot match back-references");
        }
        // With the u flag a backslash may stand only before syntax characters, and before "-"
        // inside a class, so \q is an error and not the letter q.
        if (!is_syntax_char(c) && !(inClass && c == '-')) {
          i = at;
          return fail("an escape that JavaScript refuses with the u flag");
        }
    }
    *out = {{cp, cp}};
    return true;
  }

  // Entered with i at the opening bracket. An empty class [] gives an empty set, which matches
  // nothing, and [^] gives its complement, every code point.
  bool char_class(Regex* out) {
    i++;  // "["
    bool negate = false;
    if (peek() == '^') {
      negate = true;
      i++;
    }
    CodeSet set;
    while (more() && peek() != ']') {
      CodeSet lo;
      if (!class_atom(&lo)) return false;
      // A "-" right before the closing bracket is an ordinary character: [a-] holds a and "-".
      if (peek() == '-' && i + 1 < s.size() && s[i + 1] != ']') {
        i++;
        CodeSet hi;
        if (!class_atom(&hi)) return false;
        // Both ends must be single code points; [\w-z] is refused because \w is a set of several
        // ranges.
        if (lo.size() != 1 || hi.size() != 1 || lo[0].lo != lo[0].hi || hi[0].lo != hi[0].hi)
          return fail("a class escape as the end of a range");
        if (lo[0].lo > hi[0].lo) return fail("a range out of order");
        lo = {{lo[0].lo, hi[0].lo}};
      }
      set = CodeSet_union(set, lo);
    }
    if (!more()) return fail("an unterminated character class");
    i++;  // "]"
    *out = set_of(negate ? CodeSet_complement(set) : set);
    return true;
  }

  // Reads s[i] unchecked, so the caller must make sure that a character is left; char_class does
  // so before both calls.
  bool class_atom(CodeSet* out) {
    uint32_t c = s[i++];
    if (c == '\\') return escape(true, out);
    *out = {{c, c}};
    return true;
  }

  // Called with at least one character left, as the loop in sequence ensures; at the end, peek's 0
  // would be taken for an ordinary character.
  bool atom(Regex* out) {
    uint32_t c = peek();
    switch (c) {
      case '(': {
        i++;
        if (peek() == '?') {
          if (i + 1 < s.size() && s[i + 1] == ':') {
            i += 2;
          } else if (i + 1 < s.size() && (s[i + 1] == '=' || s[i + 1] == '!' ||
                                          (s[i + 1] == '<' && i + 2 < s.size() &&
                                           (s[i + 2] == '=' || s[i + 2] == '!')))) {
            // Back to the opening parenthesis, where the message should point.
            i--;
            return fail("a look-around assertion; the lexer matches no assertions");
          } else if (i + 1 < s.size() && s[i + 1] == '<') {
            // A named group is a group: its name plays no part.
            i += 2;
            while (more() && peek() != '>') i++;
            if (!more()) return fail("an unterminated group name");
            i++;
          } else {
            return fail("an unknown group kind");
          }
        }
        // The inner expression goes straight into *out: a group leaves no node of its own, and
        // captures are not recorded. alternation stops at ")" or at the end, and the next test
        // tells these apart.
        if (!alternation(out)) return false;
        if (peek() != ')') return fail("an unterminated group");
        i++;
        return true;
      }
      case '[':
        return char_class(out);
      case '.':
        i++;
        *out = set_of(dot());
        return true;
      case '\\': {
        i++;
        CodeSet set;
        if (!escape(false, &set)) return false;
        *out = set_of(set);
        return true;
      }
      case '^':
      case '$':
        return fail(std::string("an anchor (") + static_cast<char>(c) + "); the lexer matches no assertions");
      case '*':
      case '+':
      case '?':
      case '{':
        return fail("a quantifier with nothing to repeat");
      case ')':
        return fail("an unmatched \")\"");
      case ']':
      case '}':
        return fail("a lone \"" + std::string(1, static_cast<char>(c)) + "\" (escape it)");
      default:
        i++;
        *out = one(c);
        return true;
    }
  }

  bool number(int* out) {
    if (!(peek() >= '0' && peek() <= '9')) return false;
    long v = 0;
    while (peek() >= '0' && peek() <= '9') {
      v = v * 10 + (peek() - '0');
      // Holding the value at 1001 keeps a long run of digits from overflowing, while quantified
      // still sees a count above the limit.
      if (v > kMaxCount) v = kMaxCount + 1;
      i++;
    }
    *out = static_cast<int>(v);
    return true;
  }

  // Wraps the atom in a REPEAT node when a quantifier follows. A max of -1 means no upper bound:
  // {2} gives 2 and 2, {2,} gives 2 and -1, {2,5} gives 2 and 5.
  bool quantified(Regex* out) {
    Regex a;
    if (!atom(&a)) return false;
    for (;;) {
      int mn, mx;
      uint32_t c = peek();
      if (c == '*') {
        mn = 0, mx = -1;
        i++;
      } else if (c == '+') {
        mn = 1, mx = -1;
        i++;
      } else if (c == '?') {
        mn = 0, mx = 1;
        i++;
      } else if (c == '{') {
        i++;
        if (!number(&mn)) return fail("a malformed {m,n} count");
        mx = mn;
        if (peek() == ',') {
          i++;
          mx = -1;
          if (peek() != '}' && !number(&mx)) return fail("a malformed {m,n} count");
        }
        if (peek() != '}') return fail("a malformed {m,n} count");
        i++;
        if (mn > kMaxCount || mx > kMaxCount) return fail("a count above 1000");
        // The -1 of an open count such as {2,} must not be compared with the minimum.
        if (mx >= 0 && mx < mn) return fail("a count out of order");
      } else {
        break;
      }
      if (peek() == '?') i++;  // a lazy quantifier matches the same strings
      Regex r;
      r.kind = Regex::REPEAT;
      r.min = mn;
      r.max = mx;
      r.kids.push_back(std::move(a));
      a = std::move(r);
      if (peek() == '*' || peek() == '+' || peek() == '?' || peek() == '{')
        return fail("a quantifier after a quantifier");
    }
    *out = std::move(a);
    return true;
  }

  // Stops before "|" or ")" and leaves it to the caller. With nothing in between, as in () or
  // after the bar of a|, the result is a CAT without kids, which matches the empty string.
  bool sequence(Regex* out) {
    Regex cat;
    cat.kind = Regex::CAT;
    while (more() && peek() != '|' && peek() != ')') {
      Regex q;
      if (!quantified(&q)) return false;
      cat.kids.push_back(std::move(q));
    }
    *out = cat.kids.size() == 1 ? std::move(cat.kids[0]) : std::move(cat);
    return true;
  }

  // The bar binds loosest: ab|c has the two kids ab and c. A single branch is returned without an
  // ALT around it.
  bool alternation(Regex* out) {
    Regex alt;
    alt.kind = Regex::ALT;
    for (;;) {
      Regex seq;
      if (!sequence(&seq)) return false;
      alt.kids.push_back(std::move(seq));
      if (peek() != '|') break;
      i++;
    }
    *out = alt.kids.size() == 1 ? std::move(alt.kids[0]) : std::move(alt);
    return true;
  }
};

}  // namespace

// Writes *out only on success and *error only on failure.
bool Regex_parse(const std::string& source, Regex* out, std::string* error) {
  PatternReader pr;
  pr.s = utf8_decode(source);
  Regex r;
  bool ok = pr.alternation(&r);
  // At the top level alternation succeeds only at the end of the pattern or before a ")" that no
  // group opened, so anything left over is that parenthesis.
  if (ok && pr.more()) ok = pr.fail("an unmatched \")\"");
  if (!ok) {
    *error = pr.error;
    return false;
  }
  *out = std::move(r);
  return true;
}

// Characters have no special meaning here: a "*" in the text is a set of that one code point.
// Empty text gives a CAT without kids, which Regex_nullable reports as nullable.
Regex Regex_literal(const std::string& text) {
  Regex cat;
  cat.kind = Regex::CAT;
  for (char32_t c : utf8_decode(text)) cat.kids.push_back(one(c));
  return cat;
}

// Tells from the tree alone whether the empty string matches. A CAT needs every kid to be
// nullable, so one without kids is; an ALT needs one such kid.
bool Regex_nullable(const Regex& r) {
  switch (r.kind) {
    case Regex::SET:
      return false;
    case Regex::CAT:
      for (const Regex& k : r.kids)
        if (!Regex_nullable(k)) return false;
      return true;
    case Regex::ALT:
      for (const Regex& k : r.kids)
        if (Regex_nullable(k)) return true;
      return false;
    case Regex::REPEAT:
      // A repeat with a minimum above 0 can still match nothing if its kid can, as in (a*){2}.
      return r.min == 0 || Regex_nullable(r.kids[0]);
  }
  return false;
}

}  // namespace vesk
