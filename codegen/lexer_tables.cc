// The built-in lexer's tables and value code in the parser file.
#include "codegen/lexer_tables.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "codegen/template.h"
#include "core/text_out.h"
#include "lexer/lexer.h"

namespace vesk {

namespace {

std::string js_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

bool mentions_yylloc(const char* text) { return text && strstr(text, "yylloc"); }

// Whether some code of the grammar that can run while a token takes the
// parser's fast path reads this.yylloc: rule code, destructors, %include,
// %code, %stack_overflow, %parse_accept, the lexer's own code. %syntax_error
// and %parse_failure run on the careful path, which makes the record.
bool reads_token_locations(const Grammar* g) {
  const Lexer* lx = g->lexer;
  if (g->usesLocations || mentions_yylloc(lx->external.c_str())) return true;
  for (const LexRule& r : lx->rules)
    if (mentions_yylloc(r.code.c_str())) return true;
  for (const Rule* rp = g->rule; rp; rp = rp->next)
    if (mentions_yylloc(rp->code)) return true;
  for (int i = 0; i < g->nSymbol; i++)
    if (mentions_yylloc(g->symbols[i]->destructor)) return true;
  for (const char* text : {g->include, g->extraCode, g->tokenDest, g->defaultDest, g->stackOverflow, g->parseAccept})
    if (mentions_yylloc(text)) return true;
  return false;
}

}  // namespace

// note [lexer tables]
// State 0 is the dead state. The moves on ASCII are a table of classes:
// yyLexAsciiClass maps each of the 128 characters to its column (characters
// that every state moves on alike share one), yyLexAsciiMove holds a row of
// columns per state; the template expands them to one row of 128 per state.
// The moves above ASCII are ranges per state: those of state s are entries
// yyLexRangeAt[s] to yyLexRangeAt[s+1]-1 of yyLexRangeLo/Hi/To, sorted.
// yyLexAccept[s] is 0 where no rule accepts, r+1 where rule r alone does,
// and -(k+1) at the k-th state that accepts several (note [lexer
// contexts]): then rule yyLexChoice[c * nAmbiguous + k] is taken in context
// c, the context of parse state p being yyLexContext[p]. yyLexRuleToken[r]
// is the rule's token code, -1 for a skipped rule; yyLexRuleCode[r] is 1
// when it has value code, which yyLexAction runs; yyLexEager is set when
// code that the fast path runs reads this.yylloc; yyLexExternal is the
// external tokenizer, when the block names one.
void write_lexer_tables(LineWriter* out, Grammar* g) {
  const Lexer* lx = g->lexer;
  const Dfa& dfa = lx->dfa;
  const int n = static_cast<int>(dfa.states.size());
  std::string text = "this.yyLexModes = [";
  for (size_t m = 0; m < lx->modes.size(); m++) text += (m ? ", " : "") + js_string(lx->modes[m]);
  text += "];\n";
  lw_write(out, text.data(), text.size());
  write_array(out, "yyLexStart", dfa.start);

  // ASCII columns.
  std::vector<std::vector<int>> column(128, std::vector<int>(n, 0));
  for (int s = 0; s < n; s++)
    for (const DfaMove& m : dfa.states[s].moves)
      for (uint32_t c = m.range.lo; c <= m.range.hi && c < 128; c++) column[c][s] = m.to;
  std::map<std::vector<int>, int> ids;
  std::vector<int> cls(128);
  std::vector<const std::vector<int>*> cols;
  for (int c = 0; c < 128; c++) {
    auto it = ids.try_emplace(column[c], static_cast<int>(cols.size())).first;
    if (it->second == static_cast<int>(cols.size())) cols.push_back(&it->first);
    cls[c] = it->second;
  }
  std::vector<int> move;
  for (int s = 0; s < n; s++)
    for (const auto* col : cols) move.push_back((*col)[s]);
  write_array(out, "yyLexAsciiClass", cls);
  write_array(out, "yyLexAsciiMove", move);

  std::vector<int> at, lo, hi, to;
  for (int s = 0; s < n; s++) {
    at.push_back(static_cast<int>(lo.size()));
    for (const DfaMove& m : dfa.states[s].moves) {
      if (m.range.hi < 128) continue;
      lo.push_back(static_cast<int>(std::max<uint32_t>(m.range.lo, 128)));
      hi.push_back(static_cast<int>(m.range.hi));
      to.push_back(m.to);
    }
  }
  at.push_back(static_cast<int>(lo.size()));
  write_array(out, "yyLexRangeAt", at);
  write_array(out, "yyLexRangeLo", lo);
  write_array(out, "yyLexRangeHi", hi);
  write_array(out, "yyLexRangeTo", to);

  std::vector<int> accept(n, 0);
  for (int s = 0; s < n; s++) {
    const auto& acc = dfa.states[s].accepts;
    if (acc.size() == 1) accept[s] = acc[0] + 1;
  }
  for (size_t k = 0; k < lx->ambiguous.size(); k++) accept[lx->ambiguous[k]] = -static_cast<int>(k) - 1;
  write_array(out, "yyLexAccept", accept);
  std::vector<int> token, hasCode;
  for (const LexRule& r : lx->rules) {
    token.push_back(r.sym ? r.sym->index : -1);
    hasCode.push_back(r.code.empty() ? 0 : 1);
  }
  write_array(out, "yyLexRuleToken", token);
  write_array(out, "yyLexRuleCode", hasCode);
  write_array(out, "yyLexContext", lx->stateContext);
  std::vector<int> choice;
  for (const auto& c : lx->contexts) choice.insert(choice.end(), c.begin(), c.end());
  write_array(out, "yyLexChoice", choice);
  if (reads_token_locations(g)) lw_puts(out, "this.yyLexEager = true;\n");

  // The value code: run with `this` the parser, `text` the token's text.
  lw_puts(out, "this.yyLexAction = function (yyrule, text) {\n  switch (yyrule) {\n");
  for (size_t r = 0; r < lx->rules.size(); r++) {
    const LexRule& rule = lx->rules[r];
    if (rule.code.empty()) continue;
    std::string head = "    case ";
    put_int(&head, static_cast<long>(r));
    head += ":\n";
    lw_write(out, head.data(), head.size());
    if (!g->opts.nolinenosflag) tplt_linedir(out, rule.codeLine, g->filename);
    lw_puts(out, "{");
    lw_write_from(out, rule.code.data(), rule.code.size(), rule.codeLine);
    lw_puts(out, "}\n");
    if (!g->opts.nolinenosflag) tplt_linedir(out, out->lineno + 1, g->outputs.parserName.c_str());
    lw_puts(out, "    break;\n");
  }
  lw_puts(out, "  }\n};\n");
  if (lx->external.empty()) return;
  lw_puts(out, "this.yyLexExternal = function (text, at, final, column) {\n");
  if (!g->opts.nolinenosflag) tplt_linedir(out, lx->externalLine, g->filename);
  lw_write_from(out, lx->external.data(), lx->external.size(), lx->externalLine);
  lw_puts(out, "\n");
  if (!g->opts.nolinenosflag) tplt_linedir(out, out->lineno + 1, g->outputs.parserName.c_str());
  lw_puts(out, "};\n");
}

}  // namespace vesk
