// The lexer in the report, in -e's explanations and in -g's reprint.
#include <cstdio>
#include <string>

#include "lexer/lexer.h"

namespace vesk {

namespace {

// A rule as written: its token (or "skip"), its pattern or string, its priority.
void print_rule(const LexRule& r, FILE* fp, const char* indent) {
  fprintf(fp, "%s%s %s", indent, r.sym ? r.sym->name : "skip", r.written.c_str());
  // Only a priority written in the grammar is shown, so the reprint does not turn a default one
  // into a declaration.
  if (r.declaredPriority) fprintf(fp, " priority %d", r.priority);
}

}  // namespace

void ReportLexer(Grammar* g, FILE* fp) {
  const Lexer* lx = g->lexer;
  if (!lx) return;
  fprintf(fp, "\nLexer rules:\n");
  if (!lx->external.empty()) fprintf(fp, "  external tokenizer  (line %d)\n", lx->externalLine);
  // Scanning all the rules once for each mode groups them by mode while keeping their order in
  // `rules` within it; a mode without rules still gets its heading.
  for (size_t m = 0; m < lx->modes.size(); m++) {
    fprintf(fp, "  mode %s\n", lx->modes[m].c_str());
    for (size_t i = 0; i < lx->rules.size(); i++) {
      const LexRule& r = lx->rules[i];
      if (r.mode != static_cast<int>(m)) continue;
      print_rule(r, fp, "    ");
      fprintf(fp, "%s  (line %d)\n", r.code.empty() ? "" : " {...}", r.line);
    }
  }
  size_t moves = 0;
  for (const DfaState& s : lx->dfa.states) moves += s.moves.size();
  // The state count leaves out one entry of `states`, so a vector of 5 prints as 4, while `moves`
  // is summed over every entry.
  fprintf(fp, "Lexer DFA: %d states (%d before minimisation, %d NFA states), %zu range moves, %zu contexts\n",
          static_cast<int>(lx->dfa.states.size()) - 1, lx->dfa.subsetStates, lx->dfa.nfaStates, moves,
          lx->contexts.size());
  fprintf(fp, "Lexer overlaps: %zu\n", lx->overlaps.size());
  for (const Overlap& ov : lx->overlaps) {
    std::string w = LexRule_name(lx, ov.winner), l = LexRule_name(lx, ov.loser);
    fprintf(fp, "  %s and %s both match \"%s\"; %s wins (%s)%s\n", w.c_str(), l.c_str(),
            quote_codepoints(ov.example).c_str(), w.c_str(), Overlap_reason(lx, ov).c_str(),
            ov.sameState ? "" : "; no state takes both");
  }
}

// Writes a block of lines for each overlap, headed by the file and the line of the losing rule,
// and nothing when there is no lexer or no overlap.
void ExplainOverlaps(Grammar* g, FILE* fp) {
  const Lexer* lx = g->lexer;
  if (!lx) return;
  for (const Overlap& ov : lx->overlaps) {
    // An overlap holds indexes into `rules`, so reordering or removing rules after the overlaps
    // are found would name the wrong ones here.
    const LexRule& wr = lx->rules[ov.winner];
    const LexRule& lr = lx->rules[ov.loser];
    std::string w = LexRule_name(lx, ov.winner), l = LexRule_name(lx, ov.loser);
    std::string ex = quote_codepoints(ov.example);
    fprintf(fp, "%s:%d: overlap of %s (line %d) and %s (line %d)\n", g->filename, lr.line, w.c_str(), wr.line,
            l.c_str(), lr.line);
    fprintf(fp, "  both patterns match \"%s\" (the shortest such text): %s %s and %s %s\n", ex.c_str(),
            w.c_str(), wr.written.c_str(), l.c_str(), lr.written.c_str());
    if (ov.sameState) {
      fprintf(fp, "  some parse state can take both, so the longest match \"%s\" there is %s (%s)\n", ex.c_str(),
              w.c_str(), Overlap_reason(lx, ov).c_str());
    } else {
      fprintf(fp, "  no parse state can take both: the parser's state chooses, and %s wins only where neither is expected\n",
              w.c_str());
    }
    // Without a state that takes both, the line above has already said that priorities matter
    // little, so this one is kept for shared states.
    if (!ov.warned && ov.sameState) fprintf(fp, "  the declared priorities settle it, so no warning is given\n");
  }
}

// Prints the lexer block to stdout with the rules regrouped by mode, so rules of different modes
// that were interleaved come out apart.
void ReprintLexer(Grammar* g) {
  const Lexer* lx = g->lexer;
  if (!lx) return;
  printf("%%lexer {\n");
  if (!lx->external.empty()) printf("  external {%s}\n", lx->external.c_str());
  for (size_t m = 0; m < lx->modes.size(); m++) {
    // Mode 0 has no `mode` block of its own: its rules stand directly inside %lexer, two spaces
    // in, and those of later modes four.
    const char* indent = m == 0 ? "  " : "    ";
    if (m > 0) printf("  mode %s {\n", lx->modes[m].c_str());
    for (const LexRule& r : lx->rules) {
      if (r.mode != static_cast<int>(m)) continue;
      print_rule(r, stdout, indent);
      // The action is printed in full, where the report shortens it to {...}.
      if (!r.code.empty()) printf(" {%s}", r.code.c_str());
      printf("\n");
    }
    if (m > 0) printf("  }\n");
  }
  printf("}\n");
}

}  // namespace vesk
