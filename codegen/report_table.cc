// Writes the parser file: the template's sections with the token codes,
// constants, packed tables, name tables and the rules' code between them.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "codegen/acttab.h"
#include "codegen/cases.h"
#include "codegen/codegen.h"
#include "codegen/js_names.h"
#include "codegen/line_writer.h"
#include "codegen/source_map.h"
#include "codegen/template.h"
#include "core/support.h"
#include "core/text_out.h"

namespace vesk {

namespace {

// One action row to be packed: a state's terminal or nonterminal actions.
struct axset {
  State* stp = nullptr;
  int isTkn = 0;
  int nAction = 0;
  int iOrder = 0;
};

// Larger rows first; equal sizes in state order, terminal row first.
int axset_compare(const void* a, const void* b) {
  const axset* p1 = static_cast<const axset*>(a);
  const axset* p2 = static_cast<const axset*>(b);
  int c = p2->nAction - p1->nAction;
  if (c == 0) c = p1->iOrder - p2->iOrder;
  return c;
}

// The offsets and bounds that the packing leaves for the tables.
struct Packing {
  acttab* tab = nullptr;
  int mnTknOfst = 0, mxTknOfst = 0;
  int mnNtOfst = 0, mxNtOfst = 0;
};

// note [row packing]
// Big rows are hardest to fit, so rows are packed largest first. Rows without
// actions are never placed; their states keep NO_OFFSET and the parser falls
// back to the state's default action for them.
Packing pack_rows(Grammar* g) {
  Packing pk;
  const int n = g->nxState;
  axset* ax = static_cast<axset*>(calloc(n > 0 ? 2 * n : 1, sizeof(axset)));
  if (!ax) {
    fprintf(stderr, "malloc failed\n");
    exit(1);
  }
  for (int i = 0; i < n; i++) {
    State* stp = g->sorted[i];
    ax[2 * i] = axset{stp, 1, stp->nTknAct, 2 * i};
    ax[2 * i + 1] = axset{stp, 0, stp->nNtAct, 2 * i + 1};
  }
  qsort(ax, 2 * n, sizeof(axset), axset_compare);
  pk.tab = acttab_alloc();
  for (int i = 0; i < 2 * n && ax[i].nAction > 0; i++) {
    State* stp = ax[i].stp;
    // note [non-associative errors]
    // A non-associative tie turns the shift into an ERROR and leaves the
    // reduce on the same lookahead. Both have action numbers, and in the
    // packed row the later pair would win; the error must, whatever the
    // order of the list, or the parser accepts "a == b == c".
    std::vector<const Symbol*> errorOn;
    for (Action* ap = stp->ap; ap; ap = ap->next)
      if (ap->type == ERROR) errorOn.push_back(ap->sp);
    for (Action* ap = stp->ap; ap; ap = ap->next) {
      int idx = ap->sp->index;
      bool wanted = ax[i].isTkn ? idx < g->nTerminal : idx >= g->nTerminal && idx != g->nSymbol;
      if (!wanted) continue;
      if (ap->type != ERROR && std::find(errorOn.begin(), errorOn.end(), ap->sp) != errorOn.end())
        continue;
      int action = compute_action(g, ap);
      if (action >= 0) acttab_action(pk.tab, idx, action);
    }
    int ofst = acttab_insert(pk.tab);
    if (ax[i].isTkn) {
      stp->iTknOfst = ofst;
      if (ofst < pk.mnTknOfst) pk.mnTknOfst = ofst;
      if (ofst > pk.mxTknOfst) pk.mxTknOfst = ofst;
    } else {
      stp->iNtOfst = ofst;
      if (ofst < pk.mnNtOfst) pk.mnNtOfst = ofst;
      if (ofst > pk.mxNtOfst) pk.mxNtOfst = ofst;
    }
  }
  free(ax);

  // Mark the rules that some state of the tables still reduces by.
  for (Rule* rp = g->rule; rp; rp = rp->next) rp->doesReduce = 0;
  for (int i = 0; i < n; i++) {
    for (Action* ap = g->sorted[i]->ap; ap; ap = ap->next) {
      if (ap->type == REDUCE || ap->type == SHIFTREDUCE) ap->x.rp->doesReduce = 1;
    }
  }
  return pk;
}

// Writes "this.<name> = [", the values ten to a line with the index of each
// line's first value, and "];".
void write_array(LineWriter* out, const char* name, const std::vector<int>& values) {
  std::string text = "this.";
  text.append(name).append(" = [\n");
  for (size_t i = 0; i < values.size(); i++) {
    if (i % 10 == 0) {
      text.append(" /* ");
      put_int(&text, static_cast<long>(i), 5);
      text.append(" */ ");
    }
    text.push_back(' ');
    put_int(&text, values[i], 4);
    text.push_back(',');
    if (i % 10 == 9 || i + 1 == values.size()) text.push_back('\n');
    if (text.size() > 1 << 16) {
      lw_write(out, text.data(), text.size());
      text.clear();
    }
  }
  text.append("];\n");
  lw_write(out, text.data(), text.size());
}

void write_token_codes(LineWriter* out, Grammar* g) {
  const char* prefix = g->tokenPrefix ? g->tokenPrefix : "";
  std::string text;
  for (int i = 1; i < g->nTerminal; i++) {
    text.append("this.").append(prefix);
    put_text(&text, g->symbols[i]->name, -30);
    text.append(" = ");
    put_int(&text, i, 2);
    text.append(";\n");
  }
  lw_write(out, text.data(), text.size());
}

void write_layout_constants(LineWriter* out, Grammar* g) {
  const int ns = g->nState, nr = g->nRule;
  lw_printf(out, "this.YYNSTATE            = %d;\n", g->nxState);
  lw_printf(out, "this.YYNRULE             = %d;\n", nr);
  lw_printf(out, "this.YY_MAX_SHIFT        = %d;\n", g->nxState - 1);
  lw_printf(out, "this.YY_MIN_SHIFTREDUCE  = %d;\n", ns);
  lw_printf(out, "this.YY_MAX_SHIFTREDUCE  = %d;\n", ns + nr - 1);
  lw_printf(out, "this.YY_MIN_REDUCE       = %d;\n", ns + nr);
  lw_printf(out, "this.YY_MAX_REDUCE       = %d;\n", ns + 2 * nr - 1);
  lw_printf(out, "this.YY_ERROR_ACTION     = %d;\n", ns + 2 * nr);
  lw_printf(out, "this.YY_ACCEPT_ACTION    = %d;\n", ns + 2 * nr + 1);
  lw_printf(out, "this.YY_NO_ACTION        = %d;\n", ns + 2 * nr + 2);
}

void write_packed_tables(LineWriter* out, Grammar* g, const Packing& pk) {
  const acttab* tab = pk.tab;
  g->nActionTab = tab->nAction;

  std::vector<int> action, lookahead;
  for (int i = 0; i < tab->nAction; i++) {
    const acttab_pair& slot = tab->aAction[i];
    action.push_back(slot.action < 0 ? g->nRule + g->nState + 2 : slot.action);
    lookahead.push_back(slot.lookahead < 0 ? g->nSymbol : slot.lookahead);
  }
  write_array(out, "yy_action", action);
  write_array(out, "yy_lookahead", lookahead);

  int n = g->nxState;
  while (n > 0 && g->sorted[n - 1]->iTknOfst == NO_OFFSET) n--;
  lw_printf(out, "this.YY_SHIFT_USE_DFLT = %d;\n", g->nActionTab);
  lw_printf(out, "this.YY_SHIFT_COUNT    = %d;\n", n - 1);
  lw_printf(out, "this.YY_SHIFT_MIN      = %d;\n", pk.mnTknOfst);
  lw_printf(out, "this.YY_SHIFT_MAX      = %d;\n", pk.mxTknOfst);
  std::vector<int> shift;
  for (int i = 0; i < n; i++) {
    int ofst = g->sorted[i]->iTknOfst;
    shift.push_back(ofst == NO_OFFSET ? g->nActionTab : ofst);
  }
  write_array(out, "yy_shift_ofst", shift);

  const int reduceDflt = pk.mnNtOfst - 1;
  lw_printf(out, "this.YY_REDUCE_USE_DFLT = %d;\n", reduceDflt);
  int m = g->nxState;
  while (m > 0 && g->sorted[m - 1]->iNtOfst == NO_OFFSET) m--;
  lw_printf(out, "this.YY_REDUCE_COUNT = %d;\n", m - 1);
  lw_printf(out, "this.YY_REDUCE_MIN   = %d;\n", pk.mnNtOfst);
  lw_printf(out, "this.YY_REDUCE_MAX   = %d;\n", pk.mxNtOfst);
  std::vector<int> reduce;
  for (int i = 0; i < m; i++) {
    int ofst = g->sorted[i]->iNtOfst;
    reduce.push_back(ofst == NO_OFFSET ? reduceDflt : ofst);
  }
  write_array(out, "yy_reduce_ofst", reduce);

  std::vector<int> dflt;
  for (int i = 0; i < g->nxState; i++)
    dflt.push_back(g->nState + g->sorted[i]->iDfltReduce + g->nRule);
  write_array(out, "yy_default", dflt);
}

void write_fallback(LineWriter* out, Grammar* g) {
  if (!g->hasFallback) return;
  int mx = g->nTerminal - 1;
  while (mx > 0 && !g->symbols[mx]->fallback) mx--;
  std::string text;
  for (int i = 0; i <= mx; i++) {
    const Symbol* sp = g->symbols[i];
    text.append("  ");
    put_int(&text, sp->fallback ? sp->fallback->index : 0, 3);
    text.append(",  /* ");
    put_text(&text, sp->name, 10);
    text.append(" => ").append(sp->fallback ? sp->fallback->name : "nothing").append(" */\n");
  }
  lw_write(out, text.data(), text.size());
}

void write_symbol_names(LineWriter* out, Grammar* g) {
  std::string text, quoted;
  for (int i = 0; i < g->nSymbol; i++) {
    quoted.assign("\"").append(g->symbols[i]->name).append("\",");
    text.append("  ");
    put_text(&text, quoted, -15);
    if ((i & 3) == 3) text.push_back('\n');
  }
  if ((g->nSymbol & 3) != 0) text.push_back('\n');
  lw_write(out, text.data(), text.size());
}

void write_rule_names(LineWriter* out, Grammar* g) {
  std::string text;
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    text.append(" /* ");
    put_int(&text, rp->iRule, 3);
    text.append(" */ \"");
    put_rule_text(&text, rp);
    text.append("\",\n");
  }
  lw_write(out, text.data(), text.size());
}

void write_rule_info(LineWriter* out, Grammar* g) {
  std::string text;
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    text.append("  { lhs: ");
    put_int(&text, rp->lhs->index);
    text.append(", nrhs: ");
    put_int(&text, rp->nrhs);
    text.append(" },\n");
  }
  lw_write(out, text.data(), text.size());
}

}  // namespace

// note [parser file layout]
// The template has 15 sections; after each the generated text of its place
// follows: 1 %include, 2 token codes, 3 constants, 4 packed tables,
// 5 fallback, 6 symbol names, 7 rule names, 8 destructor cases,
// 9 %stack_overflow, 10 rule info, 11 reduce cases, 12 %parse_failure,
// 13 %syntax_error, 14 %parse_accept, 15 %code. The rest of the template
// after its 15th separator is not copied.
void ReportTable(Grammar* g) {
  // The file is still written, but such a run fails.
  check_js_declarations(g);
  FILE* in = tplt_open(g);
  if (!in) return;
  FILE* fp = file_open(g, ".js", "wb");
  if (!fp) {
    fclose(in);
    return;
  }
  LineWriter w{fp, 1};
  LineWriter* out = &w;
  std::vector<int> origins;
  if (g->writeSourceMap) w.origins = &origins;
  const char* name = g->name;

  tplt_xfer(name, in, out);
  tplt_print(out, g, g->include);

  tplt_xfer(name, in, out);
  write_token_codes(out, g);

  tplt_xfer(name, in, out);
  lw_printf(out, "this.YYNOCODE = %d;\n", g->nSymbol + 1);
  if (g->wildcard) lw_printf(out, "this.YYWILDCARD = %d;\n", g->wildcard->index);
  print_stack_union(out, g);
  if (g->stackSize) {
    lw_printf(out, "this.YYSTACKDEPTH = %s;\n", g->stackSize);
  } else {
    lw_puts(out, "this.YYSTACKDEPTH = 100;\n");
  }
  if (g->errSym && g->errSym->useCnt) lw_printf(out, "this.YYERRORSYMBOL = %d;\n", g->errSym->index);
  lw_printf(out, "this.YYFALLBACK = %s;\n", g->hasFallback ? "true" : "false");
  Packing pk = pack_rows(g);
  write_layout_constants(out, g);

  tplt_xfer(name, in, out);
  write_packed_tables(out, g, pk);
  acttab_free(pk.tab);

  tplt_xfer(name, in, out);
  write_fallback(out, g);

  tplt_xfer(name, in, out);
  write_symbol_names(out, g);

  tplt_xfer(name, in, out);
  write_rule_names(out, g);

  tplt_xfer(name, in, out);
  emit_destructor_cases(out, g);

  tplt_xfer(name, in, out);
  tplt_print(out, g, g->stackOverflow);

  tplt_xfer(name, in, out);
  write_rule_info(out, g);

  tplt_xfer(name, in, out);
  emit_reduce_cases(out, g);

  tplt_xfer(name, in, out);
  tplt_print(out, g, g->parseFailure);

  tplt_xfer(name, in, out);
  tplt_print(out, g, g->syntaxError);

  tplt_xfer(name, in, out);
  tplt_print(out, g, g->parseAccept);

  tplt_xfer(name, in, out);
  tplt_print(out, g, g->extraCode);

  fclose(in);
  if (!g->writeSourceMap) {
    file_close(g, fp);
    return;
  }
  const std::string jsName = g->outname;
  const size_t slash = jsName.rfind('/');
  if (w.last != '\n') lw_puts(out, "\n");
  lw_puts(out, "//# sourceMappingURL=");
  lw_puts(out, url_path(jsName.substr(slash == std::string::npos ? 0 : slash + 1) + ".map").c_str());
  lw_puts(out, "\n");
  file_close(g, fp);
  origins.resize(w.lineno, 0);  // every line of the file, 1 to lineno - 1
  WriteSourceMap(g, origins, jsName);
}

}  // namespace vesk
