// Writes the parser file: the template's sections with the token codes,
// constants, packed tables, name tables and the rules' code between them.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/acttab.h"
#include "codegen/cases.h"
#include "codegen/codegen.h"
#include "codegen/lexer_tables.h"
#include "codegen/line_writer.h"
#include "codegen/repair_values.h"
#include "codegen/source_map.h"
#include "codegen/template.h"
#include "core/support.h"
#include "core/text_out.h"

namespace vesk {

// Writes "this.<name> = [", the values ten to a line with the index of each
// line's first value, and "];". Each line is laid out at once over blanks.
// Returns the bytes written.
size_t write_array(LineWriter* out, const char* name, const std::vector<int>& values) {
  size_t written = 0;
  std::string text = "this.";
  text.append(name).append(" = [\n");
  constexpr size_t kPerLine = 10;
  // " /* index */ " and, for each value, " value,".
  constexpr size_t kLineRoom = 4 + kIntDigits + 4 + kPerLine * (1 + kIntDigits + 1) + 1;
  char line[kLineRoom];
  for (size_t i = 0; i < values.size(); i += kPerLine) {
    memset(line, ' ', sizeof line);
    char* p = place_text(line, " /* ");
    p = place_int(p, static_cast<long>(i), 5);
    p = place_text(p, " */ ");
    const size_t end = std::min(values.size(), i + kPerLine);
    for (size_t j = i; j < end; j++) {
      p = place_int(p + 1, values[j], 4);
      *p++ = ',';
    }
    *p++ = '\n';
    text.append(line, static_cast<size_t>(p - line));
    if (text.size() > 1 << 16) {
      lw_write(out, text.data(), text.size());
      written += text.size();
      text.clear();
    }
  }
  text.append("];\n");
  lw_write(out, text.data(), text.size());
  return written + text.size();
}

namespace {

// Writes "this.<head><value>;": `head` holds the constant's name and " = ",
// aligned as the file shows it.
void write_constant(LineWriter* out, const char* head, std::string_view value) {
  std::string text = "this.";
  text.append(head).append(value).append(";\n");
  lw_write(out, text.data(), text.size());
}

// Turns the number into text and passes it to the overload above; a std::string argument selects
// that one, so this does not call itself.
void write_constant(LineWriter* out, const char* head, long value) {
  std::string number;
  put_int(&number, value);
  write_constant(out, head, number);
}

void write_token_codes(LineWriter* out, Grammar* g) {
  const char* prefix = g->tokenPrefix ? g->tokenPrefix : "";
  std::string text;
  // Starts at 1 because symbol 0 is `$`, which gets no constant.
  for (int i = 1; i < g->nTerminal; i++) {
    text.append("this.").append(prefix);
    // The negative width pads on the right. As the prefix is the same on each line, the equals
    // signs line up for names of up to 30 characters.
    put_text(&text, g->symbols[i]->name, -30);
    text.append(" = ");
    put_int(&text, i, 2);
    text.append(";\n");
  }
  lw_write(out, text.data(), text.size());
}

// The small form writes only the constants its parser reads, and the count
// of the terminals, which the full one works out from the token codes.
void write_layout_constants(LineWriter* out, Grammar* g) {
  const int ns = g->nState, nr = g->nRule;
  const bool all = !g->opts.smallflag;
  write_constant(out, "YYNSTATE            = ", g->nxState);
  write_constant(out, "YYNRULE             = ", nr);
  write_constant(out, "YY_MAX_SHIFT        = ", g->nxState - 1);
  write_constant(out, "YY_MIN_SHIFTREDUCE  = ", ns);
  if (all) write_constant(out, "YY_MAX_SHIFTREDUCE  = ", ns + nr - 1);
  write_constant(out, "YY_MIN_REDUCE       = ", ns + nr);
  if (all) write_constant(out, "YY_MAX_REDUCE       = ", ns + 2 * nr - 1);
  write_constant(out, "YY_ERROR_ACTION     = ", ns + 2 * nr);
  write_constant(out, "YY_ACCEPT_ACTION    = ", ns + 2 * nr + 1);
  if (all || !template_fact(template_facts(g), "lean")) {
    write_constant(out, "YY_NO_ACTION        = ", ns + 2 * nr + 2);
  }
  if (!all) write_constant(out, "YYNTOKEN = ", g->nTerminal);
}

void write_packed_tables(LineWriter* out, Grammar* g, const PackedTables& pk) {
  const acttab* tab = pk.tab;

  std::vector<int> action, lookahead;
  for (int i = 0; i < tab->nAction; i++) {
    const acttab_pair& slot = tab->aAction[i];
    action.push_back(slot.action < 0 ? g->nRule + g->nState + 2 : slot.action);
    lookahead.push_back(slot.lookahead < 0 ? g->nSymbol : slot.lookahead);
  }
  // The statistics' table size: the bytes of the five tables' text.
  size_t bytes = write_array(out, "yy_action", action);
  bytes += write_array(out, "yy_lookahead", lookahead);

  int n = g->nxState;
  while (n > 0 && g->sorted[n - 1]->iTknOfst == NO_OFFSET) n--;
  write_constant(out, "YY_SHIFT_USE_DFLT = ", g->nActionTab);
  write_constant(out, "YY_SHIFT_COUNT    = ", n - 1);
  write_constant(out, "YY_SHIFT_MIN      = ", pk.mnTknOfst);
  write_constant(out, "YY_SHIFT_MAX      = ", pk.mxTknOfst);
  std::vector<int> shift;
  for (int i = 0; i < n; i++) {
    int ofst = g->sorted[i]->iTknOfst;
    shift.push_back(ofst == NO_OFFSET ? g->nActionTab : ofst);
  }
  bytes += write_array(out, "yy_shift_ofst", shift);

  const int reduceDflt = pk.mnNtOfst - 1;
  write_constant(out, "YY_REDUCE_USE_DFLT = ", reduceDflt);
  int m = g->nxState;
  while (m > 0 && g->sorted[m - 1]->iNtOfst == NO_OFFSET) m--;
  write_constant(out, "YY_REDUCE_COUNT = ", m - 1);
  write_constant(out, "YY_REDUCE_MIN   = ", pk.mnNtOfst);
  write_constant(out, "YY_REDUCE_MAX   = ", pk.mxNtOfst);
  std::vector<int> reduce;
  for (int i = 0; i < m; i++) {
    int ofst = g->sorted[i]->iNtOfst;
    reduce.push_back(ofst == NO_OFFSET ? reduceDflt : ofst);
  }
  bytes += write_array(out, "yy_reduce_ofst", reduce);

  std::vector<int> dflt;
  for (int i = 0; i < g->nxState; i++)
    dflt.push_back(g->nState + g->sorted[i]->iDfltReduce + g->nRule);
  bytes += write_array(out, "yy_default", dflt);
  g->tableSize = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

// note [small tables]
// The small form's tables are written as the parser reads them, so that it
// needs no set-up code: every offset is moved up by the bias that makes the
// smallest one 0, a state without a row of its own gets the row that never
// matches (the offsets the full tables write once as YY_SHIFT_USE_DFLT and
// YY_REDUCE_USE_DFLT), and the slots start after `bias` empty ones and run
// up to the largest offset. The template pads the end by YYNOCODE + 1
// slots that never match, so that no lookup needs a bounds check. Only the
// constants the parser reads are written.
void write_small_tables(LineWriter* out, Grammar* g, const PackedTables& pk) {
  const acttab* tab = pk.tab;
  const int ns = g->nState, nr = g->nRule;
  std::vector<int> shift, reduce;
  int least = 0;
  for (int i = 0; i < g->nxState; i++) {
    const int t = g->sorted[i]->iTknOfst, n = g->sorted[i]->iNtOfst;
    shift.push_back(t == NO_OFFSET ? g->nActionTab : t);
    reduce.push_back(n == NO_OFFSET ? pk.mnNtOfst - 1 : n);
    least = std::min({least, shift.back(), reduce.back()});
  }
  const int bias = -least;
  int slots = bias + tab->nAction;
  for (int i = 0; i < g->nxState; i++) {
    shift[i] += bias;
    reduce[i] += bias;
    slots = std::max({slots, shift[i], reduce[i]});
  }
  // The empty slots as the full tables write them.
  std::vector<int> action(slots, ns + nr + 2), lookahead(slots, g->nSymbol);
  for (int i = 0; i < tab->nAction; i++) {
    const acttab_pair& slot = tab->aAction[i];
    if (slot.action >= 0) action[bias + i] = slot.action;
    if (slot.lookahead >= 0) lookahead[bias + i] = slot.lookahead;
  }
  size_t bytes = write_array(out, "yy_action", action);
  bytes += write_array(out, "yy_lookahead", lookahead);
  bytes += write_array(out, "yy_shift_ofst", shift);
  bytes += write_array(out, "yy_reduce_ofst", reduce);
  std::vector<int> dflt;
  for (int i = 0; i < g->nxState; i++) dflt.push_back(ns + g->sorted[i]->iDfltReduce + nr);
  bytes += write_array(out, "yy_default", dflt);
  g->tableSize = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}

void write_fallback(LineWriter* out, Grammar* g) {
  if (!g->hasFallback) return;
  // Tokens after the last one with a fallback get no entry, so the table can be shorter than the
  // number of terminals.
  int mx = g->nTerminal - 1;
  while (mx > 0 && !g->symbols[mx]->fallback) mx--;
  std::string text;
  for (int i = 0; i <= mx; i++) {
    const Symbol* sp = g->symbols[i];
    text.append("  ");
    // 0 means no fallback; it is the index of `$`.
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
    // The quotes and the comma are part of the padded text, so the columns stay even for names of
    // up to 12 characters.
    quoted.assign("\"").append(g->symbols[i]->name).append("\",");
    text.append("  ");
    put_text(&text, quoted, -15);
    if ((i & 3) == 3) text.push_back('\n');
  }
  // Ends a row of fewer than four names; a full last row has already had its line break.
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

// The small form writes two lists instead: the rules' left-hand symbols,
// then the lengths of their right-hand sides.
void write_rule_info(LineWriter* out, Grammar* g) {
  std::string text;
  if (g->opts.smallflag) {
    for (int pass = 0; pass < 2; pass++) {
      text.append("  [");
      for (Rule* rp = g->rule; rp; rp = rp->next) {
        put_int(&text, pass == 0 ? rp->lhs->index : rp->nrhs);
        if (rp->next) text.append(", ");
      }
      text.append("],\n");
    }
  } else {
    for (Rule* rp = g->rule; rp; rp = rp->next) {
      text.append("  { lhs: ");
      put_int(&text, rp->lhs->index);
      text.append(", nrhs: ");
      put_int(&text, rp->nrhs);
      text.append(" },\n");
    }
  }
  lw_write(out, text.data(), text.size());
}

// A JavaScript string literal of `text`: quotes, backslashes, control
// characters and the line separators escaped.
void put_js_string(std::string* out, const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  out->push_back('"');
  for (size_t i = 0; i < text.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(char(c));
    } else if (c == '\n') {
      out->append("\\n");
    } else if (c < 0x20 || c == 0x7f) {
      out->append("\\u00").push_back(hex[c >> 4]);
      out->push_back(hex[c & 15]);
    } else if (c == 0xe2 && i + 2 < text.size() && (unsigned char)text[i + 1] == 0x80 &&
               ((unsigned char)text[i + 2] == 0xa8 || (unsigned char)text[i + 2] == 0xa9)) {
      out->append((unsigned char)text[i + 2] == 0xa8 ? "\\u2028" : "\\u2029");  // ends a line in old engines
      i += 2;
    } else {
      out->push_back(char(c));
    }
  }
  out->push_back('"');
}

// The messages of the messages file, when the grammar names one: the texts
// and each state's index into them.
void write_error_messages(LineWriter* out, Grammar* g) {
  if (!g->errorTexts) return;
  std::string text = "this.yyErrorMessages = [\n";
  for (const std::string& m : *g->errorTexts) {
    text.append("  ");
    put_js_string(&text, m);
    text.append(",\n");
  }
  text.append("];\n");
  lw_write(out, text.data(), text.size());
  write_array(out, "yyErrorMessageOf", *g->errorTextOf);
}

// The %syntax_error text; without one, the parser throws the template's
// SyntaxError (yySyntaxErrorObject) at the first error, so that bad input is
// never dropped unnoticed. An empty %syntax_error keeps the silent recovery.
void write_syntax_error(LineWriter* out, Grammar* g) {
  if (g->syntaxError) {
    tplt_print(out, g, g->syntaxError);
  } else {
    lw_puts(out, "  throw this.yySyntaxErrorObject(yymajor, yyminor);\n");
  }
}

}  // namespace

// note [parser file layout]
// The template has 15 sections; after each the generated text of its place
// follows: 1 %include, 2 token codes, 3 constants, 4 packed tables,
// 5 fallback, 6 symbol names, 7 rule names, 8 destructor cases,
// 9 %stack_overflow, 10 rule info, 11 reduce cases, 12 %parse_failure,
// 13 %syntax_error, 14 %parse_accept, 15 %code. The rest of the template
// after its 15th separator follows the %code (the CommonJS template closes
// there the function that gives %include and %code one scope).
bool OpenParserFiles(Grammar* g, ParserFiles* files) {
  std::string tmplName;
  FILE* in = tplt_open(g, &tmplName);
  if (!in) return false;
  FILE* fp = file_open(g, ".js", "wb");
  if (!fp) {
    fclose(in);
    return false;
  }
  *files = ParserFiles{in, fp, tmplName};
  return true;
}

void ReportTable(Grammar* g, ParserFiles* files, PackedTables* pk, std::vector<int>* origins) {
  FILE* in = files->tmpl;
  FILE* fp = files->out;
  const std::string tmplName = files->tmpl ? files->tmplName : "";
  *files = ParserFiles{};
  LineWriter w{fp, 1};
  LineWriter* out = &w;
  if (g->opts.sourcemapflag) w.origins = origins;
  const char* name = g->name;
  TemplateCopy copy;
  copy.facts = template_facts(g);

  tplt_xfer(name, in, out, &copy);
  tplt_print(out, g, g->include);

  tplt_xfer(name, in, out, &copy);
  write_token_codes(out, g);

  tplt_xfer(name, in, out, &copy);
  write_constant(out, "YYNOCODE = ", g->nSymbol + 1);
  if (g->wildcard) write_constant(out, "YYWILDCARD = ", g->wildcard->index);
  if (g->stackSize) {
    write_constant(out, "YYSTACKDEPTH = ", g->stackSize);
  } else {
    lw_puts(out, "this.YYSTACKDEPTH = 100;\n");
  }
  if (g->errSym && g->errSym->useCnt) write_constant(out, "YYERRORSYMBOL = ", g->errSym->index);
  if (!g->opts.smallflag || g->hasFallback) write_constant(out, "YYFALLBACK = ", g->hasFallback ? "true" : "false");
  // Without %stack_overflow code an overflow throws (the template's
  // yyOverflow).
  if (g->stackOverflow) write_constant(out, "YYSTACKOVERFLOW = ", "true");
  write_repair_constants(out, g);
  write_layout_constants(out, g);
  if (g->usesLocations) lw_puts(out, "this.YYLOCATIONS = true;\n");

  tplt_xfer(name, in, out, &copy);
  if (g->opts.smallflag) {
    write_small_tables(out, g, *pk);
  } else {
    write_packed_tables(out, g, *pk);
  }
  write_error_messages(out, g);
  if (g->lexer) write_lexer_tables(out, g);
  acttab_free(pk->tab);
  pk->tab = nullptr;

  tplt_xfer(name, in, out, &copy);
  write_fallback(out, g);

  tplt_xfer(name, in, out, &copy);
  write_symbol_names(out, g);

  tplt_xfer(name, in, out, &copy);
  // Only tracing reads the rule names, and the small form has none.
  if (!g->opts.smallflag) write_rule_names(out, g);

  tplt_xfer(name, in, out, &copy);
  emit_destructor_cases(out, g);

  tplt_xfer(name, in, out, &copy);
  tplt_print(out, g, g->stackOverflow);

  tplt_xfer(name, in, out, &copy);
  write_rule_info(out, g);

  tplt_xfer(name, in, out, &copy);
  emit_reduce_cases(out, g);

  tplt_xfer(name, in, out, &copy);
  tplt_print(out, g, g->parseFailure);

  tplt_xfer(name, in, out, &copy);
  write_syntax_error(out, g);

  tplt_xfer(name, in, out, &copy);
  tplt_print(out, g, g->parseAccept);

  tplt_xfer(name, in, out, &copy);
  tplt_print(out, g, g->extraCode);
  tplt_xfer(name, in, out, &copy);

  tplt_finish(&copy);
  if (!copy.fault.empty()) {
    Diag_message(g, "The parser driver template is faulty at %s.\n", copy.fault.c_str());
    std::string facts;
    for (size_t i = 0; i < copy.facts.size(); i++)
      facts.append(i == 0 ? "" : i + 1 == copy.facts.size() ? " and " : ", ").append(copy.facts[i].name);
    Diag_note(g, -1, "the template is \"%s\"; the facts that \"//#if\" may test are %s.", tmplName.c_str(),
              facts.c_str());
  }
  // The small form's tables have a layout of their own (note [small
  // tables]): a template that never tests for that form would misread them.
  if (g->opts.smallflag && std::find(copy.tested.begin(), copy.tested.end(), "small") == copy.tested.end()) {
    Diag_message(g, "The template does not know the small form: --small needs one that tests it (\"//#if small\").\n");
    Diag_note(g, -1, "the template is \"%s\".", tmplName.c_str());
  }

  fclose(in);
  if (!g->opts.sourcemapflag) {
    file_close(g, fp);
    return;
  }
  const std::string jsName = g->outputs.parserName;
  const size_t slash = jsName.rfind('/');
  if (w.last != '\n') lw_puts(out, "\n");
  lw_puts(out, "//# sourceMappingURL=");
  lw_puts(out, url_path(jsName.substr(slash == std::string::npos ? 0 : slash + 1) + ".map").c_str());
  lw_puts(out, "\n");
  file_close(g, fp);
  origins->resize(w.lineno, 0);  // every line of the file, 1 to lineno - 1
}

}  // namespace vesk
