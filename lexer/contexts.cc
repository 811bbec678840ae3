// The overlaps between the lexer's rules, found on the DFA, and for each
// parse state the rule taken where the longest match is several rules.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/support.h"
#include "lexer/lexer.h"

namespace vesk {

namespace {

void take_row(void* ctx, const State* stp) {
  auto* g = static_cast<Grammar*>(ctx);
  std::vector<int>& row = g->lexer->rows[stp];
  for (const Action* ap = stp->ap; ap; ap = ap->next) {
    const Symbol* sp = ap->sp;
    if (sp->index >= g->nTerminal) continue;
    if (ap->type == SHIFT || ap->type == ACCEPT || ap->type == REDUCE || ap->type == SHIFTREDUCE)
      row.push_back(sp->index);
  }
}

// The terminals each parse state can take (note [lexer contexts]), by state
// number.
std::vector<std::vector<char>> state_rows(Grammar* g) {
  std::vector<std::vector<char>> rows(g->nxState, std::vector<char>(g->nTerminal, 0));
  for (int s = 0; s < g->nxState; s++) {
    std::vector<char>& row = rows[s];
    auto it = g->lexer->rows.find(g->sorted[s]);
    if (it != g->lexer->rows.end())
      for (int t : it->second) row[t] = 1;
    // The wildcard takes every token, and a token whose fallback the state
    // takes is taken too.
    if (g->wildcard && row[g->wildcard->index]) std::fill(row.begin() + 1, row.end(), 1);
    for (int t = 1; t < g->nTerminal; t++) {
      int n = 0;
      for (Symbol* f = g->symbols[t]->fallback; f && !row[t] && n < g->nTerminal; f = f->fallback, n++)
        if (row[f->index]) row[t] = 1;
    }
  }
  return rows;
}

bool takes(const std::vector<char>& row, const LexRule& r) { return !r.sym || row[r.sym->index]; }

}  // namespace

ActionRowSink LexerRows(Grammar* g) {
  if (!g->lexer) return {};
  return {take_row, g};
}

std::string quote_codepoints(const std::u32string& s) {
  std::string out;
  static const char hex[] = "0123456789abcdef";
  for (char32_t c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u{";
      std::string h;
      for (uint32_t v = c; v || h.empty(); v >>= 4) h.insert(h.begin(), hex[v & 15]);
      out += h + "}";
    }
  }
  return out;
}

std::string Overlap_reason(const Lexer* lx, const Overlap& ov) {
  const LexRule& w = lx->rules[ov.winner];
  const LexRule& l = lx->rules[ov.loser];
  if (w.priority != l.priority)
    return "priority " + std::to_string(w.priority) + " over " + std::to_string(l.priority);
  return "declared first";
}

// note [lexer contexts]
// Where the input's longest match ends in a DFA state that accepts several
// rules, the lexer takes the best of them that the parser can take in its
// current state; when it can take none, the best one, so that the syntax
// error names a real token. Which terminals a state can take is its action
// row with the reduces that the default reduce replaced (the lookaheads of
// LALR(1)): what it would take whatever the stack below. A skipped rule is
// taken in every state. The choices of a state over all the ambiguous DFA
// states form its context; equal contexts are stored once, and context 0
// (every list's best) is also the one of a parser that is not in any state.
//
// Two rules overlap where one DFA state accepts both; a breadth-first walk
// from the start states gives the shortest string that reaches such a state,
// the example. An overlap is warned about when some parse state can take
// both rules (so the parse state cannot choose) and no declared priority
// tells them apart.
void FindLexerContexts(Grammar* g) {
  Lexer* lx = g->lexer;
  if (!lx || lx->dfa.states.empty()) return;
  const Dfa& dfa = lx->dfa;
  const int n = static_cast<int>(dfa.states.size());

  // Breadth-first: the shortest string reaching each state.
  std::vector<int> parent(n, -1), seen(n, 0);
  std::vector<char32_t> via(n, 0);
  std::vector<int> order;
  for (int s : dfa.start)
    if (s != 0 && !seen[s]) {
      seen[s] = 1;
      order.push_back(s);
    }
  for (size_t k = 0; k < order.size(); k++) {
    int s = order[k];
    for (const DfaMove& m : dfa.states[s].moves) {
      if (seen[m.to]) continue;
      seen[m.to] = 1;
      parent[m.to] = s;
      // The example reads well: a printable character when the range has one.
      uint32_t c = m.range.lo;
      if (c < 0x21 && m.range.hi >= 0x21) c = m.range.hi < 0x7E ? m.range.hi : 0x21;
      if (m.range.lo <= 'a' && m.range.hi >= 'a') c = 'a';
      via[m.to] = c;
      order.push_back(m.to);
    }
  }
  auto example = [&](int s) {
    std::u32string out;
    for (; parent[s] >= 0; s = parent[s]) out.insert(out.begin(), via[s]);
    return out;
  };

  std::vector<std::vector<char>> rows = state_rows(g);
  std::map<std::pair<int, int>, size_t> found;
  for (int s : order) {
    const std::vector<int>& acc = dfa.states[s].accepts;
    if (acc.size() < 2) continue;
    lx->ambiguous.push_back(s);
    for (size_t i = 0; i < acc.size(); i++)
      for (size_t j = i + 1; j < acc.size(); j++) {
        if (found.count({acc[i], acc[j]})) continue;
        found[{acc[i], acc[j]}] = lx->overlaps.size();
        Overlap ov;
        ov.winner = acc[i];
        ov.loser = acc[j];
        ov.example = example(s);
        for (const auto& row : rows)
          if (takes(row, lx->rules[acc[i]]) && takes(row, lx->rules[acc[j]])) ov.sameState = true;
        ov.warned = ov.sameState && lx->rules[acc[i]].priority == lx->rules[acc[j]].priority;
        lx->overlaps.push_back(ov);
      }
  }
  std::sort(lx->ambiguous.begin(), lx->ambiguous.end());

  // The contexts.
  std::map<std::vector<int>, int> ids;
  std::vector<int> best;
  for (int s : lx->ambiguous) best.push_back(dfa.states[s].accepts[0]);
  ids[best] = 0;
  lx->contexts.push_back(best);
  for (int st = 0; st < g->nxState; st++) {
    std::vector<int> choice;
    for (int s : lx->ambiguous) {
      int pick = dfa.states[s].accepts[0];
      for (int r : dfa.states[s].accepts)
        if (takes(rows[st], lx->rules[r])) {
          pick = r;
          break;
        }
      choice.push_back(pick);
    }
    auto it = ids.try_emplace(choice, static_cast<int>(lx->contexts.size())).first;
    if (it->second == static_cast<int>(lx->contexts.size())) lx->contexts.push_back(choice);
    lx->stateContext.push_back(it->second);
  }

  for (const Overlap& ov : lx->overlaps) {
    if (!ov.warned) continue;
    const LexRule& l = lx->rules[ov.loser];
    std::string winner = LexRule_name(lx, ov.winner), loser = LexRule_name(lx, ov.loser);
    ErrorMsg(g->filename, l.line, "tokens %s and %s both match \"%s\"; %s wins (%s)",
             winner.c_str(), loser.c_str(), quote_codepoints(ov.example).c_str(), winner.c_str(),
             Overlap_reason(lx, ov).c_str());
  }
}

}  // namespace vesk
