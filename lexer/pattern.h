// The pattern reader: a JavaScript RegExp (read as with the u flag, over code
// points) or a plain string, into a syntax tree that the NFA builder walks.
#pragma once

#include <string>
#include <vector>

#include "lexer/lexer.h"

namespace vesk {

/// A pattern's syntax tree: a set of code points, a sequence, a choice or a
/// repetition (max -1 for no bound).
struct Regex {
  enum Kind { SET, CAT, ALT, REPEAT } kind = SET;
  CodeSet set;
  std::vector<Regex> kids;
  int min = 0;
  int max = 0;
};

/// Reads a pattern; on failure returns false and sets `error` to the
/// message, which names the character position (from 1) of the fault.
bool Regex_parse(const std::string& source, Regex* out, std::string* error);
/// The tree of a plain string: its code points in sequence.
Regex Regex_literal(const std::string& text);
/// Whether the pattern matches the empty string.
bool Regex_nullable(const Regex& r);

/// The code points of UTF-8 text (a byte that starts no valid sequence is
/// taken as the code point of its value).
std::u32string utf8_decode(const std::string& text);
/// Appends the UTF-8 form of a code point.
void utf8_append(std::string* out, uint32_t cp);

/// Set operations on sorted disjoint ranges.
CodeSet CodeSet_union(const CodeSet& a, const CodeSet& b);
CodeSet CodeSet_complement(const CodeSet& a);

}  // namespace vesk
