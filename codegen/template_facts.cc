// The facts that the template's conditional lines test: what the grammar
// declares and what the run asks for (note [template conditions]).
#include "codegen/template.h"

#include <cstring>

namespace vesk {

namespace {
bool has_destructors(const Grammar* g) {
  if (g->tokenDest || g->defaultDest) return true;
  for (int i = 0; i < g->nSymbol; i++)
    if (g->symbols[i]->destructor) return true;
  return false;
}

bool has_empty_rules(const Grammar* g) {
  for (const Rule* rp = g->rule; rp; rp = rp->next)
    if (rp->nrhs == 0) return true;
  return false;
}
}  // namespace

// note [template facts]
// Each fact says that some part of the driver can run in this parser, so a
// template keeps that part only when its fact holds. The small form (--small)
// leaves out what a deployed parser rarely needs; a part that the grammar
// itself asks for stays in it: `repair` holds with %repair in the small form
// too, `expected` whenever the grammar's %syntax_error, messages file or
// repair records may read what was expected.
std::vector<TemplateFact> template_facts(const Grammar* g) {
  const bool small = g->opts.smallflag != 0;
  const bool errorSymbol = g->errSym != nullptr && g->errSym->useCnt != 0;
  // The small driver serves the parsers that need nothing but the path of
  // valid input and a SyntaxError: no recovery, no code run on an error or
  // on a dropped value, no locations, lexer, repair or symbol codes.
  const bool lean = small && !g->lexer && !g->usesLocations && !errorSymbol && !g->syntaxError &&
                    !g->errorTexts && !g->stackOverflow && !g->repair && !has_destructors(g) &&
                    !g->usesSymbolCodes;
  return {
      {"lexer", g->lexer != nullptr},
      {"locations", g->usesLocations != 0},
      {"fallback", g->hasFallback != 0},
      {"wildcard", g->wildcard != nullptr},
      {"error_symbol", errorSymbol},
      {"syntax_error", g->syntaxError != nullptr},
      {"parse_failure", g->parseFailure != nullptr},
      {"messages", g->errorTexts != nullptr},
      {"stack_overflow", g->stackOverflow != nullptr},
      {"empty_rules", has_empty_rules(g)},
      {"small", small},
      {"trace", !small},
      {"expected", !small || g->syntaxError != nullptr || g->errorTexts != nullptr || g->repair != nullptr},
      {"repair", !small || g->repair != nullptr},
      {"lean", lean},
  };
}

bool template_fact(const std::vector<TemplateFact>& facts, const char* name) {
  for (const TemplateFact& f : facts)
    if (std::strcmp(f.name, name) == 0) return f.holds;
  return false;
}

}  // namespace vesk
