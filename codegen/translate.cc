#include "codegen/translate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/support.h"
#include "core/tables.h"

namespace vesk {

namespace {

// The buffer being built and the last text ended.
std::string building;
std::string finished;

const char* const newlinestr = "\n";

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_word_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// Appends the call that destroys the unused value at stack offset k. A
// compound has no case in the destructor switch of its own: the call names
// the token that was shifted there, whose code the stack entry holds.
void append_destructor_call(const Symbol* sp, int k) {
  if (sp->type == COMPOUND) {
    append_str("  this.yy_destructor(this.yystack[this.yyidx + %d].major, "
               "this.yystack[this.yyidx + %d].minor);\n", 0, k, k);
  } else {
    append_str("  this.yy_destructor(%d, this.yystack[this.yyidx + %d].minor);\n", 0,
               sp->index, k);
  }
}

// A compound symbol's values are those of its first member.
int data_type_of(const Symbol* sp) {
  return sp->type == COMPOUND && sp->nSubsym > 0 ? sp->subsym[0]->dtNum : sp->dtNum;
}

void label_error(Grammar* g, Rule* rp, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Reports a label error at the rule's line.
void label_error(Grammar* g, Rule* rp, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ErrorMsgV(g->filename, rp->ruleLine, format, ap);
  va_end(ap);
  g->errorCnt++;
}

// Starts a new text in the buffer (dropping whatever it held).
void begin_text() { append_str(nullptr, 0, 0, 0); }

// Appends code characters as they are: user code is never formatted.
void append_raw(const char* text, size_t n) { building.append(text, n); }

}  // namespace

const char* append_str(const char* text, int n, int p1, int p2) {
  if (!text) {
    finished.swap(building);
    building.clear();
    return finished.c_str();
  }
  if (n <= 0) {
    if (n < 0) {
      size_t drop = static_cast<size_t>(-n);
      building.erase(drop >= building.size() ? 0 : building.size() - drop);
    }
    n = static_cast<int>(strlen(text));
  }
  for (int i = 0; i < n; i++) {
    if (text[i] == '%' && i + 1 < n && text[i + 1] == 'd') {
      building += std::to_string(p1);
      p1 = p2;
      i++;
    } else {
      building += text[i];
    }
  }
  return building.c_str();
}

// A compound terminal (A|B, a %token_class) matches tokens only, so its value
// is a token's and goes to the token destructor.
bool has_destructor(const Symbol* sp, const Grammar* g) {
  if (sp->type == TERMINAL || sp->type == COMPOUND) return g->tokenDest != nullptr;
  return g->defaultDest != nullptr || sp->destructor != nullptr;
}

// note [left-hand value]
// The left-hand value of a reduction goes to the stack slot of the first
// right-hand symbol. Writing it there directly ("in place") is safe unless the
// code still reads the first right-hand value under another label after
// assigning the left-hand one; then it is built in the local yylhsminor and
// stored by the suffix. The comment /*X-overwrites-Y*/ in the code tells the
// generator that the code is written with the in-place form in mind: after the
// comment, Y may not be read any more.
void translate_code(Grammar* g, Rule* rp) {
  const int n = rp->nrhs;
  std::vector<char> used(n, 0);
  bool lhsused = false;

  if (!rp->code) {
    rp->code = newlinestr;
    rp->line = rp->ruleLine;
    rp->noCode = 1;
  } else {
    rp->noCode = 0;
  }

  bool lhsdirect;
  std::string overwrite;            // the overwrite comment, when looked for
  const char* skip = nullptr;       // its first place in the code
  if (n == 0) {
    lhsdirect = true;
  } else if (!rp->rhsAlias[0]) {
    lhsdirect = true;
    if (has_destructor(rp->rhs[0], g)) {
      begin_text();
      append_destructor_call(rp->rhs[0], 1 - n);
      rp->codePrefix = Strsafe(append_str(nullptr, 0, 0, 0));
      rp->noCode = 0;
    }
  } else if (!rp->lhsAlias) {
    lhsdirect = true;
  } else if (strcmp(rp->lhsAlias, rp->rhsAlias[0]) == 0) {
    lhsdirect = true;
    lhsused = true;
    used[0] = 1;
    if (rp->lhs->dtNum != data_type_of(rp->rhs[0])) {
      label_error(g, rp, "%s(%s) and %s(%s) share the same label but have different datatypes.",
                  rp->lhs->name, rp->lhsAlias, rp->rhs[0]->name, rp->rhsAlias[0]);
    }
  } else {
    overwrite = std::string("/*") + rp->lhsAlias + "-overwrites-" + rp->rhsAlias[0] + "*/";
    skip = strstr(rp->code, overwrite.c_str());
    lhsdirect = skip != nullptr;
  }

  begin_text();
  std::string lhsref = lhsdirect ? append_str("this.yystack[this.yyidx + %d].minor", 0, 1 - n, 0)
                                 : "yylhsminor";
  begin_text();

  bool rhs0_overwritten = false;
  for (const char* cp = rp->code; *cp; cp++) {
    if (cp == skip) {
      append_raw(overwrite.data(), overwrite.size());
      cp += overwrite.size() - 1;
      rhs0_overwritten = true;
      continue;
    }
    if (is_letter(*cp) && (cp == rp->code || !is_word_char(cp[-1]))) {
      const char* xp = cp + 1;
      while (is_word_char(*xp)) xp++;
      size_t len = xp - cp;
      auto is = [&](const char* label) {
        return label && strlen(label) == len && memcmp(label, cp, len) == 0;
      };
      if (is(rp->lhsAlias)) {
        append_raw(lhsref.data(), lhsref.size());
        lhsused = true;
      } else {
        int i = 0;
        while (i < n && !is(rp->rhsAlias[i])) i++;
        if (i == n) {
          append_raw(cp, len);
        } else {
          if (i == 0 && rhs0_overwritten) {
            label_error(g, rp, "Label %s used after '%s'.", rp->rhsAlias[0], overwrite.c_str());
          } else if (cp != rp->code && cp[-1] == '@') {
            append_str("this.yystack[this.yyidx + %d].major", -1, i - n + 1, 0);
          } else {
            append_str("this.yystack[this.yyidx + %d].minor", 0, i - n + 1, 0);
          }
          used[i] = 1;
        }
      }
      cp = xp - 1;
      continue;
    }
    append_raw(cp, 1);
  }

  const char* rewritten = append_str(nullptr, 0, 0, 0);
  if (*rewritten) rp->code = Strsafe(rewritten);

  if (rp->lhsAlias && !lhsused) {
    label_error(g, rp, "Label \"%s\" for \"%s(%s)\" is never used.", rp->lhsAlias, rp->lhs->name,
                rp->lhsAlias);
  }

  for (int i = 0; i < n; i++) {
    const char* alias = rp->rhsAlias[i];
    if (alias) {
      if (i > 0 && rp->lhsAlias && strcmp(alias, rp->lhsAlias) == 0) {
        label_error(g, rp,
                    "%s(%s) has the same label as the LHS but is not the left-most symbol on "
                    "the RHS.",
                    rp->rhs[i]->name, alias);
      }
      for (int j = 0; j < i; j++) {
        if (rp->rhsAlias[j] && strcmp(rp->rhsAlias[j], alias) == 0) {
          label_error(g, rp, "Label %s used for multiple symbols on the RHS of a rule.", alias);
          break;
        }
      }
      if (!used[i]) {
        label_error(g, rp, "Label %s for \"%s(%s)\" is never used.", alias, rp->rhs[i]->name,
                    alias);
      }
    } else if (i > 0 && has_destructor(rp->rhs[i], g)) {
      append_destructor_call(rp->rhs[i], i - n + 1);
    }
  }
  if (!lhsdirect) {
    append_str("  this.yystack[this.yyidx + %d].minor = ", 0, 1 - n, 0);
    append_str("yylhsminor", 0, 0, 0);
    append_str(";\n", 0, 0, 0);
  }
  const char* suffix = append_str(nullptr, 0, 0, 0);
  if (*suffix) {
    rp->codeSuffix = Strsafe(suffix);
    rp->noCode = 0;
  }
}

}  // namespace vesk
