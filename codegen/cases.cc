// Writing the data-type numbers, the destructor cases and the reduce cases
// with the rules' code into the parser file.
#include "codegen/cases.h"

#include <cstring>
#include <string>
#include <vector>

#include "codegen/codegen.h"
#include "codegen/copied_text.h"
#include "codegen/template.h"
#include "codegen/translate.h"
#include "core/char_class.h"
#include "core/text_out.h"

namespace vesk {

namespace {

std::string trimmed(const char* text) {
  const char* b = text;
  while (*b && IsSpace(*b)) b++;
  const char* e = b + strlen(b);
  while (e > b && IsSpace(e[-1])) e--;
  return std::string(b, e);
}

// h = h*53 + c over the bytes taken as signed, unsigned 32-bit.
unsigned type_hash(const std::string& s) {
  unsigned h = 0;
  for (char c : s) h = h * 53u + static_cast<unsigned>(static_cast<signed char>(c));
  return h;
}

void write_case_line(LineWriter* out, const Symbol* sp) {
  std::string line = "    case ";
  put_int(&line, sp->index);
  line.append(": /* ").append(sp->name).append(" */\n");
  lw_write(out, line.data(), line.size());
}

}  // namespace

// note [data-type numbers]
// JavaScript values need no union, but the numbers still decide which
// destructors may share a case and which labels may share a stack slot:
// symbols whose (trimmed) value types are equal get the same number, found by
// open addressing in a table of 2*nSymbol slots.
void print_stack_union(Grammar* g) {
  const int N = 2 * g->nSymbol;
  std::vector<std::string> slots(N);
  std::vector<char> filled(N, 0);
  for (int i = 0; i < g->nSymbol; i++) {
    Symbol* sp = g->symbols[i];
    if (sp == g->errSym) {
      sp->dtNum = N + 1;
      continue;
    }
    if (sp->type != NONTERMINAL || (!sp->dataType && !g->defaultType)) {
      sp->dtNum = 0;
      continue;
    }
    std::string text = trimmed(sp->dataType ? sp->dataType : g->defaultType);
    if (g->tokenType && text == g->tokenType) {
      sp->dtNum = 0;
      continue;
    }
    int h = static_cast<int>((type_hash(text) & 0x7fffffffu) % static_cast<unsigned>(N));
    while (filled[h] && slots[h] != text) h = (h + 1) % N;
    if (!filled[h]) {
      filled[h] = 1;
      slots[h] = text;
    }
    sp->dtNum = h + 1;
  }
}

void emit_destructor_code(LineWriter* out, Symbol* sp, Grammar* g) {
  const char* cp;
  if (sp->type == TERMINAL) {
    cp = g->tokenDest;
    if (!cp) return;
    lw_puts(out, "{\n");
  } else if (sp->destructor) {
    cp = sp->destructor;
    lw_puts(out, "{\n");
    if (!g->opts.nolinenosflag) tplt_linedir(out, sp->destLine, g->filename);
  } else if (g->defaultDest) {
    cp = g->defaultDest;
    lw_puts(out, "{\n");
  } else {
    return;
  }
  // The value being destroyed is the destructor's argument yypminor.
  const char* text = cp;
  const char* start = cp;
  for (; *cp; cp++) {
    if (cp[0] == '$' && cp[1] == '$') {
      write_declaration_text(out, g, text, start - text, cp - text);
      lw_puts(out, "(yypminor)");
      cp++;
      start = cp + 1;
    }
  }
  write_declaration_text(out, g, text, start - text, cp - text);
  lw_puts(out, "\n");
  if (!g->opts.nolinenosflag) tplt_linedir(out, out->lineno + 1, g->outputs.parserName.c_str());
  lw_puts(out, "}\n");
}

void emit_code(LineWriter* out, Rule* rp, Grammar* g) {
  if (rp->codePrefix) {
    lw_puts(out, "{");
    lw_puts(out, rp->codePrefix);
  }
  if (rp->code) {
    if (!g->opts.nolinenosflag) tplt_linedir(out, rp->line, g->filename);
    lw_puts(out, "{");
    lw_write_from(out, rp->code, strlen(rp->code), rp->line);
    lw_puts(out, "}\n");
    if (!g->opts.nolinenosflag) tplt_linedir(out, out->lineno + 1, g->outputs.parserName.c_str());
  }
  if (rp->codeSuffix && *rp->codeSuffix) lw_puts(out, rp->codeSuffix);
  if (rp->codePrefix) lw_puts(out, "}\n");
}

// note [destructor cases]
// Three groups: all tokens share the token destructor; the symbols without a
// destructor of their own share the default destructor; symbols with their
// own destructor get a case each, merged when both the value type and the
// destructor text are equal (and, with a source map, the line: one copy maps
// to one grammar line, so destructors written on different lines keep their
// own copies there). A group's "break;" is written only after a case
// label: JavaScript, unlike C, does not allow a statement in a switch before
// the first label.
void emit_destructor_cases(LineWriter* out, Grammar* g) {
  if (g->tokenDest) {
    Symbol* first = nullptr;
    for (int i = 0; i < g->nSymbol; i++) {
      Symbol* sp = g->symbols[i];
      if (sp->type != TERMINAL) continue;
      if (!first) lw_puts(out, "      /* TERMINAL Destructor */\n");
      write_case_line(out, sp);
      if (!first) first = sp;
    }
    if (first) {
      emit_destructor_code(out, first, g);
      lw_puts(out, "      break;\n");
    }
  }
  if (g->defaultDest) {
    Symbol* last = nullptr;
    for (int i = 0; i < g->nSymbol; i++) {
      Symbol* sp = g->symbols[i];
      if (sp->type == TERMINAL || sp->index <= 0 || sp->destructor) continue;
      if (!last) lw_puts(out, "      /* Default NON-TERMINAL Destructor */\n");
      write_case_line(out, sp);
      last = sp;
    }
    if (last) {
      emit_destructor_code(out, last, g);
      lw_puts(out, "      break;\n");
    }
  }
  for (int i = 0; i < g->nSymbol; i++) {
    Symbol* sp = g->symbols[i];
    if (sp->type == TERMINAL || !sp->destructor || sp->destLine < 0) continue;
    write_case_line(out, sp);
    for (int j = i + 1; j < g->nSymbol; j++) {
      Symbol* sp2 = g->symbols[j];
      if (sp2->type != TERMINAL && sp2->destructor && sp2->dtNum == sp->dtNum &&
          strcmp(sp->destructor, sp2->destructor) == 0 &&
          (!g->opts.sourcemapflag || sp2->destLine == sp->destLine)) {
        write_case_line(out, sp2);
        sp2->destLine = -1;
      }
    }
    emit_destructor_code(out, sp, g);
    lw_puts(out, "      break;\n");
  }
}

// note [reduce cases]
// Rules whose translated code, prefix and suffix are the same interned texts
// share one case; with a source map only when their code also starts on the
// same grammar line, since the one copy maps to one line. Rules without any
// code are listed under "default:", each as one comparison of yyruleno with
// its number: this.yytestcase(yyruleno==N) when some state reduces by it,
// assert(yyruleno!=N) when the table compression folded every reduction by it
// away.
//
// That list is a contract with the driver template, not only a hook for
// coverage tools: the sections the generator fills in are fixed, so the
// template has no table saying which rules have code, and learns it by
// running the default label on a stand-in and watching these comparisons
// (yyLearnRule in templates/veskpar.js). So every rule without code is
// listed here exactly once, with its own number, and no rule with code is;
// tests/node/runtime.test.js checks that no such rule reaches the switch.
void TranslateRuleCode(Grammar* g) {
  for (Rule* rp = g->rule; rp; rp = rp->next) translate_code(g, rp);
}

void emit_reduce_cases(LineWriter* out, Grammar* g) {
  std::string text;
  // "      case N: /* rule text"
  auto case_head = [&text](const Rule* rp) {
    text.append("      case ");
    put_int(&text, rp->iRule);
    text.append(": /* ");
    put_rule_text(&text, rp);
  };
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (rp->codeEmitted || rp->noCode) continue;
    text.clear();
    case_head(rp);
    text.append(" */\n");
    for (Rule* rp2 = rp->next; rp2; rp2 = rp2->next) {
      if (rp2->code == rp->code && rp2->codePrefix == rp->codePrefix &&
          rp2->codeSuffix == rp->codeSuffix && (!g->opts.sourcemapflag || rp2->line == rp->line)) {
        case_head(rp2);
        text.append(" */ this.yytestcase(yyruleno==");
        put_int(&text, rp2->iRule);
        text.append(");\n");
        rp2->codeEmitted = 1;
      }
    }
    lw_write(out, text.data(), text.size());
    emit_code(out, rp, g);
    lw_puts(out, "        break;\n");
    rp->codeEmitted = 1;
  }
  lw_puts(out, "      default:\n");
  text.clear();
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (rp->codeEmitted) continue;
    text.append("      /* (");
    put_int(&text, rp->iRule);
    text.append(") ");
    put_rule_text(&text, rp);
    text.append(rp->doesReduce ? " */ this.yytestcase(yyruleno=="
                               : " (OPTIMIZED OUT) */ assert(yyruleno!=");
    put_int(&text, rp->iRule);
    text.append(");\n");
  }
  text.append("        break;\n");
  lw_write(out, text.data(), text.size());
}

}  // namespace vesk
