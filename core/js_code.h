// The reading of JavaScript code in a grammar's code blocks: which bytes are
// code and which are literal text or comments, and where a block ends.
#pragma once

#include <vector>

namespace vesk {

/// What a piece of scanned code is.
enum JsPieceKind {
  JS_CODE,     // a word, a number, a punctuator or white space
  JS_TEXT,     // a string, a regular expression, or text of a template literal
  JS_COMMENT,  // a comment
  JS_CLOSE,    // a "}" that closes no brace the scan has seen open
};

/// The state of a scan (note [reading JavaScript] in js_code.cc).
struct JsScan {
  std::vector<char> braces;  // per open brace: 'b' block, 'o' object literal, '$' template
  std::vector<char> parens;  // per open parenthesis: 1 when a statement follows it
  bool regexOk = true;       // a "/" here starts a regular expression
  bool controlHead = false;  // the last word was if, for, while or with
  bool afterDot = false;     // the last token was a "." (a property name follows)
  bool inTemplate = false;   // the next piece continues a template's text
  char prev = 0;             // the last punctuator (0 at the start or after a word)
  // The tries of regular expressions that failed on the current line (note
  // [failed regular expressions] in js_code.cc): per byte from failFrom to
  // the line's end, 1 when one passed it outside a class, 2 inside one.
  const char* failFrom = nullptr;
  std::vector<char> failMarks;
};

/// Reads the piece of code that starts at `p` (not at the text's NUL) and
/// returns the byte after it, with its kind in `*kind`. A JS_CLOSE piece is
/// the "}" alone. A piece ends at the text's NUL at the latest.
const char* JsScan_next(JsScan* s, const char* p, JsPieceKind* kind);

/// The byte after the regular expression whose "/" is at `p`, or nullptr
/// when a line end or the text's end comes first. The tries on one line
/// come in the order of their "/"s, each after the end of a success.
const char* JsRegexEnd(JsScan* s, const char* p);

/// For each byte of the NUL-terminated `code`, whether it is code (outside
/// literals and comments; a "}" closing nothing counts as code).
std::vector<char> JsCode_mask(const char* code);

}  // namespace vesk
