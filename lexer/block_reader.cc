// The reader of the %lexer block: modes, token and skipped rules with their
// patterns or plain strings, priorities and value code.
#include <cstring>
#include <string>

#include "core/support.h"
#include "core/tables.h"
#include "core/char_class.h"
#include "lexer/lexer.h"
#include "lexer/pattern.h"

namespace vesk {

namespace {

Lexer* the_lexer = nullptr;

// note [lexer block]
// The block's grammar (comments as in JavaScript, white space between):
//   block := item*
//   item  := rule | "mode" NAME "{" rule* "}" | "external" CODE
//   rule  := (TOKEN | "skip") (PATTERN | STRING) ("priority" INTEGER)? CODE?
// PATTERN is a JavaScript RegExp source between double quotes (a \" stands
// for a quote, every other escape is the RegExp's own); STRING is a plain
// string between single quotes with JavaScript's escapes; CODE is a brace
// block, the body of a function of `text` whose result (when not undefined)
// is the token's value. The external tokenizer's CODE is the body of a
// function of (text, at, final, column) called before the patterns at each
// token's start (see the template's yyLexScan).
struct BlockReader {
  Grammar* g;
  Lexer* lx;
  const char* p;
  const char* end;
  int line;
  int mode = 0;
  bool failed = false;

  void error(const char* what) {
    Diag_error(g, line, "%%lexer: %s.", what);
    failed = true;
  }

  void skip_blank() {
    while (p < end) {
      if (*p == '\n') {
        line++;
        p++;
      } else if (IsSpace(*p)) {
        p++;
      } else if (*p == '/' && p + 1 < end && p[1] == '/') {
        while (p < end && *p != '\n') p++;
      } else if (*p == '/' && p + 1 < end && p[1] == '*') {
        p += 2;
        while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/')) {
          if (*p == '\n') line++;
          p++;
        }
        p = p < end ? p + 2 : end;
      } else {
        break;
      }
    }
  }

  std::string word() {
    const char* s = p;
    while (p < end && IsIdentTail(*p)) p++;
    return std::string(s, p);
  }

  // A quoted text whose opening quote is at p; the quotes are kept.
  bool quoted(std::string* written) {
    char q = *p;
    const char* s = p++;
    while (p < end && *p != q && *p != '\n') {
      if (*p == '\\' && p + 1 < end) p++;
      p++;
    }
    if (p >= end || *p != q) {
      error("a pattern or string without its closing quote");
      return false;
    }
    p++;
    *written = std::string(s, p);
    return true;
  }

  // The text of a single-quoted string, its escapes decoded.
  bool decode_string(const std::string& w, std::string* out) {
    for (size_t i = 1; i + 1 < w.size(); i++) {
      char c = w[i];
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      char e = w[++i];
      auto hex = [&](size_t from, size_t n, uint32_t* v) {
        *v = 0;
        for (size_t k = from; k < from + n; k++) {
          if (k + 1 >= w.size() || !isxdigit(static_cast<unsigned char>(w[k]))) return false;
          *v = *v * 16 + (isdigit(static_cast<unsigned char>(w[k])) ? w[k] - '0' : (w[k] | 32) - 'a' + 10);
        }
        return true;
      };
      uint32_t v;
      switch (e) {
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'v': out->push_back('\v'); break;
        case 'f': out->push_back('\f'); break;
        case 'b': out->push_back('\b'); break;
        case '0': out->push_back('\0'); break;
        case 'x':
          if (!hex(i + 1, 2, &v)) return false;
          utf8_append(out, v);
          i += 2;
          break;
        case 'u':
          if (i + 1 < w.size() && w[i + 1] == '{') {
            size_t close = w.find('}', i);
            if (close == std::string::npos || close == i + 2 || close > i + 8 || !hex(i + 2, close - i - 2, &v) ||
                v > 0x10FFFF)
              return false;
            i = close;
          } else {
            if (!hex(i + 1, 4, &v)) return false;
            i += 4;
          }
          utf8_append(out, v);
          break;
        default:
          out->push_back(e);
      }
    }
    return true;
  }

  // A brace block at p: JavaScript with strings and comments skipped.
  bool code(std::string* out, int* codeLine) {
    *codeLine = line;
    const char* s = ++p;
    int depth = 1;
    while (p < end) {
      char c = *p;
      if (c == '\n') line++;
      if (c == '{') depth++;
      if (c == '}' && --depth == 0) break;
      if (c == '/' && p + 1 < end && p[1] == '/') {
        while (p < end && *p != '\n') p++;
        continue;
      }
      if (c == '/' && p + 1 < end && p[1] == '*') {
        p += 2;
        while (p < end && !(*p == '*' && p + 1 < end && p[1] == '/')) {
          if (*p == '\n') line++;
          p++;
        }
        p += 2;
        continue;
      }
      if (c == '"' || c == '\'' || c == '`') {
        p++;
        while (p < end && *p != c) {
          if (*p == '\\') p++;
          else if (*p == '\n') line++;
          p++;
        }
      }
      p++;
    }
    if (p >= end) {
      error("value code without its closing brace");
      return false;
    }
    *out = std::string(s, p);
    p++;
    return true;
  }

  void rule(const std::string& name) {
    LexRule r;
    r.line = line;
    r.mode = mode;
    if (name != "skip") {
      if (!IsUpper(name[0])) {
        error(("\"" + name + "\" is not a token name (a terminal starts with an upper-case letter)").c_str());
        return;
      }
      r.sym = Symbol_new(Strsafe(name.c_str()));
    }
    skip_blank();
    if (p >= end || (*p != '"' && *p != '\'')) {
      error(("the rule of " + name + " needs a pattern (\"...\") or a string ('...')").c_str());
      return;
    }
    if (!quoted(&r.written)) return;
    r.literal = r.written[0] == '\'';
    if (r.literal) {
      if (!decode_string(r.written, &r.source)) {
        error(("a malformed escape in the string " + r.written).c_str());
        return;
      }
    } else {
      // \" stands for a quote; the RegExp reads every other escape itself.
      const std::string body = r.written.substr(1, r.written.size() - 2);
      for (size_t i = 0; i < body.size(); i++) {
        if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == '"') continue;
        r.source.push_back(body[i]);
        if (body[i] == '\\' && i + 1 < body.size()) r.source.push_back(body[++i]);
      }
    }
    skip_blank();
    if (p < end && IsAlpha(*p)) {
      const char* save = p;
      std::string w = word();
      if (w == "priority") {
        skip_blank();
        bool neg = p < end && *p == '-';
        if (neg) p++;
        std::string n = word();
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 6) {
          error("\"priority\" needs a whole number");
          return;
        }
        r.priority = (neg ? -1 : 1) * std::stoi(n);
        r.declaredPriority = true;
        skip_blank();
      } else {
        p = save;
      }
    }
    if (p < end && *p == '{' && !code(&r.code, &r.codeLine)) return;
    lx->rules.push_back(std::move(r));
  }

  void run(bool inMode) {
    for (;;) {
      skip_blank();
      if (p >= end || failed) break;
      if (*p == '}' && inMode) {
        p++;
        return;
      }
      if (!IsAlpha(*p)) {
        error(("unexpected \"" + std::string(1, *p) + "\"").c_str());
        return;
      }
      std::string w = word();
      if (w == "external" && !inMode) {
        skip_blank();
        if (p >= end || *p != '{' || !lx->external.empty()) {
          error(lx->external.empty() ? "\"external\" needs its code in braces" : "a second \"external\" tokenizer");
          return;
        }
        if (!code(&lx->external, &lx->externalLine)) return;
        continue;
      }
      if (w == "mode" && !inMode) {
        skip_blank();
        std::string name = word();
        skip_blank();
        if (name.empty() || p >= end || *p != '{') {
          error("\"mode\" needs a name and a brace block");
          return;
        }
        p++;
        int m = 0;
        while (m < static_cast<int>(lx->modes.size()) && lx->modes[m] != name) m++;
        if (m == static_cast<int>(lx->modes.size())) lx->modes.push_back(name);
        mode = m;
        run(true);
        mode = 0;
        continue;
      }
      rule(w);
    }
    if (inMode && !failed) error("a mode block without its closing brace");
  }
};

}  // namespace

void ReadLexer(Grammar* g) {
  if (!g->lexerText) return;
  Lexer_reset();
  the_lexer = new Lexer();
  Lexer* lx = the_lexer;
  lx->modes.push_back("INITIAL");
  // The blocks in the order written: the reader records each, newest first.
  std::vector<const TextOrigin*> pieces;
  for (const TextOrigin* o = g->textOrigins; o; o = o->next)
    if (o->slot == &g->lexerText) pieces.insert(pieces.begin(), o);
  const int errorsBefore = g->errorCnt;
  for (const TextOrigin* o : pieces) {
    BlockReader br{g, lx, g->lexerText + o->offset, g->lexerText + o->offset + o->length, o->line};
    br.run(false);
  }
  g->lexer = lx;
  if (lx->rules.empty()) {
    if (g->errorCnt == errorsBefore) {
      Diag_error(g, pieces.empty() ? 0 : pieces[0]->line, "%%lexer: the block holds no rule.");
    }
    return;
  }
  lx->dfa = Dfa_build(g, lx->rules, static_cast<int>(lx->modes.size()));
}

void Lexer_reset() {
  delete the_lexer;
  the_lexer = nullptr;
}

std::string LexRule_name(const Lexer* lx, int rule) {
  const LexRule& r = lx->rules[rule];
  return r.sym ? r.sym->name : "skip " + r.written;
}

}  // namespace vesk
