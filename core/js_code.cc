// The reading of JavaScript code: strings, template literals with their
// substitutions, regular expressions, comments and the nesting of braces.
#include "core/js_code.h"

#include <cstring>

#include "core/char_class.h"

namespace vesk {

namespace {

// note [reading JavaScript]
// A code block ends at the "}" that closes its opening brace, so the reader
// must know which braces are code: those inside strings, template text,
// regular expressions and comments are not. Strings run to the next
// unescaped quote of their kind (a backslash escapes the byte after it; a
// line end does not stop them). A template literal's text runs to the next
// unescaped backtick; "${" opens a substitution, which is code up to its
// matching "}", after which the text goes on, to any depth.
//
// A "/" that begins neither comment starts a regular expression only where
// an expression can start; elsewhere it divides. As a JavaScript tokenizer
// decides it, the scan keeps the previous token: after a value (a name, a
// number, a literal, ")" or "]") a "/" divides; after an operator,
// punctuation, the start, or a keyword that an expression follows (return,
// typeof, case, ...) it starts a regular expression. Three tokens need their
// context. A ")" that closes the head of if, for, while or with is followed
// by a statement, so a regular expression may come next. A "}" closing a
// block may be followed by one, a "}" closing an object literal by a
// division; a "{" opens an object literal where an expression may start,
// except at the start of a statement (after ";", "{", "}", ":" outside an
// object, "=>", else, do, try, finally or a value). "++" and "--" leave the
// decision as it was. A regular expression runs to its unescaped "/" outside
// a class "[...]"; one that meets a line end before that was a division
// after all: the "/" is read again as one.

// Whether the word [word, word + len) is `w`.
bool Is(const char* word, size_t len, const char* w) {
  return strlen(w) == len && memcmp(w, word, len) == 0;
}

// The keywords after which an expression starts.
bool StartsExpression(const char* word, size_t len) {
  static const char* const words[] = {"return", "typeof", "instanceof", "in",    "new",
                                      "delete", "void",   "throw",      "case",  "do",
                                      "else",   "yield",  "await",      "extends"};
  for (const char* w : words)
    if (Is(word, len, w)) return true;
  return false;
}

// A byte of a name or a number: letters, digits, "_", "$" and the bytes of
// a character beyond ASCII.
bool IsWordByte(char c) {
  return IsIdentTail(c) || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// The text of a template literal from `p` (after the backtick or after the
// "}" of a substitution) to its closing backtick or to a "${" inclusive.
const char* TemplateText(JsScan* s, const char* p) {
  while (*p) {
    if (*p == '\\') {
      p++;
      if (*p) p++;
    } else if (*p == '`') {
      s->regexOk = false;
      s->prev = '`';
      return p + 1;
    } else if (*p == '$' && p[1] == '{') {
      s->braces.push_back('$');
      s->regexOk = true;
      s->prev = '{';
      return p + 2;
    } else {
      p++;
    }
  }
  return p;
}

}  // namespace

// note [failed regular expressions]
// A "/" that starts no regular expression (its line ends first) is read
// again as a division, and the next "/" on the line may try again: on a
// line like "/[/[/[..." every try would run to the line's end, a time that
// grows with the square of the line. The scan's only state is whether it
// is inside a class, and the same state at the same byte leads to the same
// end; so each try marks the (byte, state) pairs it passes, and a try that
// comes to a pair a failed one passed has failed too. A try that succeeds
// marks only bytes before its end, which no later try reads. Each pair is
// passed once per line, so a line costs time in proportion to its length.
const char* JsRegexEnd(JsScan* s, const char* p) {
  const char* q = p + 1;
  if (!s->failFrom || q < s->failFrom || q >= s->failFrom + s->failMarks.size()) {
    s->failFrom = q;
    s->failMarks.assign(strcspn(q, "\n\r"), 0);
  }
  bool inClass = false;
  for (p = q; *p && *p != '\n' && *p != '\r'; p++) {
    char& mark = s->failMarks[p - s->failFrom];
    const char state = inClass ? 2 : 1;
    if (mark & state) return nullptr;
    mark |= state;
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

namespace {

// Whether a "{" here opens an object literal rather than a block.
bool OpensObject(const JsScan* s) {
  if (!s->regexOk) return false;
  switch (s->prev) {
    case 0: case ';': case '{': case '}': case 'A': case 'K':
      return false;
    case ':':
      return !s->braces.empty() && s->braces.back() == 'o';
    default:
      return true;
  }
}

}  // namespace

const char* JsScan_next(JsScan* s, const char* p, JsPieceKind* kind) {
  if (s->inTemplate) {
    s->inTemplate = false;
    *kind = JS_TEXT;
    return TemplateText(s, p);
  }
  const char c = *p;
  *kind = JS_CODE;
  if (IsSpace(c)) {
    while (IsSpace(*p)) p++;
    return p;
  }
  if (c == '/' && p[1] == '*') {
    // The "*" of the opening "/*" does not count: "/*/" is still open.
    *kind = JS_COMMENT;
    const char* body = p + 2;
    for (p = body; *p; p++)
      if (*p == '/' && p > body && p[-1] == '*') return p + 1;
    return p;
  }
  if (c == '/' && p[1] == '/') {
    *kind = JS_COMMENT;
    while (*p && *p != '\n') p++;
    return p;
  }
  if (c == '\'' || c == '"') {
    *kind = JS_TEXT;
    for (p++; *p && *p != c; p++)
      if (*p == '\\' && !*++p) return p;
    s->regexOk = false;
    s->prev = c;
    return *p ? p + 1 : p;
  }
  if (c == '`') {
    *kind = JS_TEXT;
    return TemplateText(s, p + 1);
  }
  if (c == '/' && s->regexOk) {
    if (const char* end = JsRegexEnd(s, p)) {
      *kind = JS_TEXT;
      s->regexOk = false;
      s->prev = '/';
      return end;
    }
  }
  if (IsWordByte(c) || (c == '.' && IsDigit(p[1]))) {
    const char* start = p;
    const bool number = !IsWordByte(c) || IsDigit(c);
    while (IsWordByte(*p) || (number && *p == '.')) p++;
    const size_t len = p - start;
    const bool keyword = !number && !s->afterDot;
    s->afterDot = false;
    s->controlHead = keyword && (Is(start, len, "if") || Is(start, len, "for") ||
                                 Is(start, len, "while") || Is(start, len, "with"));
    s->regexOk = keyword && StartsExpression(start, len);
    // After else, do, try and finally a "{" opens a block.
    s->prev = keyword && (Is(start, len, "else") || Is(start, len, "do") || Is(start, len, "try") ||
                          Is(start, len, "finally"))
                  ? 'K'
                  : 'w';
    return p;
  }
  // A punctuator.
  const bool head = s->controlHead;
  s->controlHead = false;
  s->afterDot = false;
  switch (c) {
    case '{': {
      s->braces.push_back(OpensObject(s) ? 'o' : 'b');
      s->regexOk = true;
      break;
    }
    case '}': {
      if (s->braces.empty()) {
        *kind = JS_CLOSE;
        return p + 1;
      }
      const char open = s->braces.back();
      s->braces.pop_back();
      if (open == '$') {
        *kind = JS_TEXT;
        return TemplateText(s, p + 1);
      }
      s->regexOk = open == 'b';
      break;
    }
    case '(':
      s->parens.push_back(head ? 1 : 0);
      s->regexOk = true;
      break;
    case ')': {
      bool statement = false;
      if (!s->parens.empty()) {
        statement = s->parens.back() == 1;
        s->parens.pop_back();
      }
      s->regexOk = statement;
      break;
    }
    case ']':
      s->regexOk = false;
      break;
    case '.':
      if (p[1] == '.' && p[2] == '.') {
        s->regexOk = true;
        s->prev = '.';
        return p + 3;
      }
      s->afterDot = true;
      break;
    case '+': case '-':
      if (p[1] == c) {
        // "++" and "--" leave the previous token's decision.
        return p + 2;
      }
      s->regexOk = true;
      break;
    case '=':
      if (p[1] == '>') {
        s->regexOk = true;
        s->prev = 'A';
        return p + 2;
      }
      s->regexOk = true;
      break;
    default:
      s->regexOk = true;
      break;
  }
  s->prev = c;
  return p + 1;
}

std::vector<char> JsCode_mask(const char* code) {
  std::vector<char> mask(strlen(code), 0);
  JsScan s;
  const char* p = code;
  while (*p) {
    JsPieceKind kind;
    const char* next = JsScan_next(&s, p, &kind);
    if (kind == JS_CODE || kind == JS_CLOSE)
      for (const char* q = p; q < next; q++) mask[q - code] = 1;
    p = next;
  }
  return mask;
}

}  // namespace vesk
