// The terminals that the built-in lexer can hand the parser, for the
// searches that write inputs a user can type.
#include "lexer/lexer.h"

namespace vesk {

std::vector<char> LexerTokens(const Grammar* g) {
  if (!g->lexer) return {};
  // An external tokenizer may make any token.
  std::vector<char> made(g->nTerminal, g->lexer->external.empty() ? 0 : 1);
  if (!made.empty()) made[0] = 1;  // the end of the text
  for (const LexRule& r : g->lexer->rules)
    if (r.sym && r.sym->index >= 0 && r.sym->index < g->nTerminal) made[r.sym->index] = 1;
  return made;
}

}  // namespace vesk
