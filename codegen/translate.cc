// Translation of a rule's action code, in its four steps: the left-hand form,
// the labels rewritten to stack references, the label checks, the suffix.
#include "codegen/translate.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "core/char_class.h"
#include "core/js_code.h"
#include "core/support.h"
#include "core/tables.h"
#include "core/text_out.h"

namespace vesk {

namespace {

const char* const newlinestr = "\n";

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
  Diag_errorV(g, rp->ruleLine, format, ap);
  va_end(ap);
}

// "this.yystack[this.yyidx + <offset>].<field>": a value-stack entry counted
// from the top (offset 0) downward.
std::string stack_ref(int offset, const char* field) {
  std::string s = "this.yystack[this.yyidx + ";
  put_int(&s, offset);
  s.append("].").append(field);
  return s;
}

// The call that hands the value of `sp` at stack offset `offset` to its
// destructor, on a line of its own. A compound has no case in the destructor
// switch of its own: the call names the token that was shifted there, whose
// code the stack entry holds.
std::string destructor_call(const Symbol* sp, int offset) {
  std::string s = "  this.yy_destructor(";
  if (sp->type == COMPOUND) {
    s.append(stack_ref(offset, "major"));
  } else {
    put_int(&s, sp->index);
  }
  s.append(", ").append(stack_ref(offset, "minor")).append(");\n");
  return s;
}

// How the code reaches the left-hand value, and which labels are used so far.
struct Labels {
  bool lhsdirect = true;          // straight in the first right-hand slot
  bool destroyFirst = false;      // the suffix destroys the first right-hand value
  std::string overwrite;          // the overwrite comment, when looked for
  const char* skip = nullptr;     // its first place in the code
  bool lhsused = false;
  std::vector<char> used;         // by right-hand position
};

// The left-hand form (note [left-hand value]): decides where the left-hand
// value is built and whether the first right-hand value is destroyed after
// the code, and reports a shared label whose two symbols' value types
// differ.
Labels lhs_form(Grammar* g, Rule* rp) {
  const int n = rp->nrhs;
  Labels lb;
  lb.used.assign(n, 0);
  if (n == 0) return lb;
  if (!rp->rhsAlias[0]) {
    if (rp->lhsAlias && has_destructor(rp->rhs[0], g)) {
      lb.lhsdirect = false;
      lb.destroyFirst = true;
    }
  } else if (!rp->lhsAlias) {
  } else if (strcmp(rp->lhsAlias, rp->rhsAlias[0]) == 0) {
    lb.lhsused = true;
    lb.used[0] = 1;
    if (rp->lhs->dtNum != data_type_of(rp->rhs[0])) {
      label_error(g, rp, "%s(%s) and %s(%s) share the same label but have different datatypes.",
                  rp->lhs->name, rp->lhsAlias, rp->rhs[0]->name, rp->rhsAlias[0]);
    }
  } else {
    lb.overwrite = std::string("/*") + rp->lhsAlias + "-overwrites-" + rp->rhsAlias[0] + "*/";
    lb.skip = strstr(rp->code, lb.overwrite.c_str());
    lb.lhsdirect = lb.skip != nullptr;
  }
  return lb;
}

// The code with every label replaced by its stack reference ("@label" by
// the symbol's code); reports a first right-hand label read after the
// overwrite comment. Labels are code: a label's name inside a string, the
// text of a template literal, a regular expression or a comment stays as it
// is (note [reading JavaScript] in core/js_code.cc).
std::string rewrite_labels(Grammar* g, Rule* rp, Labels* lb) {
  const int n = rp->nrhs;
  const std::string lhsref = lb->lhsdirect ? stack_ref(1 - n, "minor") : "yylhsminor";
  std::string out;
  bool rhs0_overwritten = false;
  const std::vector<char> isCode = JsCode_mask(rp->code);
  for (const char* cp = rp->code; *cp; cp++) {
    if (cp == lb->skip) {
      out.append(lb->overwrite);
      cp += lb->overwrite.size() - 1;
      rhs0_overwritten = true;
      continue;
    }
    if (!isCode[cp - rp->code] || !IsAlpha(*cp) || (cp != rp->code && IsIdentTail(cp[-1]))) {
      out.push_back(*cp);
      continue;
    }
    const char* xp = cp + 1;
    while (IsIdentTail(*xp)) xp++;
    size_t len = xp - cp;
    auto is = [&](const char* label) {
      return label && strlen(label) == len && memcmp(label, cp, len) == 0;
    };
    // "@@label": the location of the symbol, or of the left-hand side's span.
    const bool location = cp - rp->code >= 2 && cp[-1] == '@' && cp[-2] == '@';
    if (location && (is(rp->lhsAlias) || std::any_of(rp->rhsAlias, rp->rhsAlias + n, is))) {
      out.resize(out.size() - 2);
      g->usesLocations = 1;
    }
    if (is(rp->lhsAlias)) {
      out.append(location ? "this.yylhsloc" : lhsref);
      lb->lhsused = true;
    } else {
      int i = 0;
      while (i < n && !is(rp->rhsAlias[i])) i++;
      if (i == n) {
        out.append(cp, len);
      } else {
        if (location) {
          out.append(stack_ref(i - n + 1, "yyloc"));
        } else if (i == 0 && rhs0_overwritten) {
          label_error(g, rp, "Label %s used after '%s'.", rp->rhsAlias[0], lb->overwrite.c_str());
        } else if (cp != rp->code && cp[-1] == '@') {
          out.pop_back();  // the "@" just copied
          out.append(stack_ref(i - n + 1, "major"));
          g->usesSymbolCodes = 1;
        } else {
          out.append(stack_ref(i - n + 1, "minor"));
        }
        lb->used[i] = 1;
      }
    }
    cp = xp - 1;
  }
  return out;
}

// Reports the labels that are never used, repeated, or the left-hand one
// given to a later right-hand symbol.
void check_labels(Grammar* g, Rule* rp, const Labels& lb) {
  if (rp->lhsAlias && !lb.lhsused) {
    label_error(g, rp, "Label \"%s\" for \"%s(%s)\" is never used.", rp->lhsAlias, rp->lhs->name,
                rp->lhsAlias);
  }
  for (int i = 0; i < rp->nrhs; i++) {
    const char* alias = rp->rhsAlias[i];
    if (!alias) continue;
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
    if (!lb.used[i]) {
      label_error(g, rp, "Label %s for \"%s(%s)\" is never used.", alias, rp->rhs[i]->name, alias);
    }
  }
}

// What runs after the code: destructor calls for the unlabelled right-hand
// values that are not passed on, and the store of a left-hand value built
// apart.
std::string code_suffix(Grammar* g, Rule* rp, const Labels& lb) {
  const int n = rp->nrhs;
  std::string out;
  if (lb.destroyFirst) out.append(destructor_call(rp->rhs[0], 1 - n));
  for (int i = 1; i < n; i++)
    if (!rp->rhsAlias[i] && has_destructor(rp->rhs[i], g)) out.append(destructor_call(rp->rhs[i], i - n + 1));
  if (!lb.lhsdirect) out.append("  ").append(stack_ref(1 - n, "minor")).append(" = yylhsminor;\n");
  return out;
}

}  // namespace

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
//
// Each value is destroyed once or taken over, never both. A rule without a
// left-hand label passes its first right-hand value on as its own, so that
// value gets no destructor call, labelled or not. A rule with a left-hand
// label and an unlabelled first right-hand symbol that has a destructor
// builds its value in yylhsminor, and the suffix destroys the first value
// after the code has run: if the code throws, every right-hand value is
// still on the stack, each in its own slot, for reset() to destroy once.
void translate_code(Grammar* g, Rule* rp) {
  if (!rp->code) {
    rp->code = newlinestr;
    rp->line = rp->ruleLine;
    rp->noCode = 1;
  } else {
    rp->noCode = 0;
  }
  Labels lb = lhs_form(g, rp);
  std::string code = rewrite_labels(g, rp, &lb);
  if (!code.empty()) rp->code = Strsafe(code.c_str());
  check_labels(g, rp, lb);
  std::string suffix = code_suffix(g, rp, lb);
  if (!suffix.empty()) {
    rp->codeSuffix = Strsafe(suffix.c_str());
    rp->noCode = 0;
  }
}

}  // namespace vesk
