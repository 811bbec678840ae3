// Final numbers for symbols and rules once the grammar has been read.
#include <cstdlib>

#include "core/char_class.h"
#include "core/support.h"
#include "core/tables.h"
#include "driver/driver.h"

namespace vesk {

namespace {
// Class 1: "$" and the terminals; 2: "error", the nonterminals and
// "{default}"; 3: the named token classes. Within a class, creation order.
int symbol_class(const Symbol* s) {
  if (s->type == COMPOUND) return 3;
  return (signed char)s->name[0] > 'Z' ? 2 : 1;
}

int Symbolcmpp(const void* a, const void* b) {
  const Symbol* s1 = *static_cast<Symbol* const*>(a);
  const Symbol* s2 = *static_cast<Symbol* const*>(b);
  int c1 = symbol_class(s1), c2 = symbol_class(s2);
  if (c1 != c2) return c1 - c2;
  return s1->index - s2->index;
}

// The rule list's order: by rule number (the numbers are all distinct).
int Rulecmp(const Rule* a, const Rule* b) { return a->iRule - b->iRule; }
}  // namespace

void NumberSymbols(Grammar* g) {
  Symbol_new("{default}");
  int n = Symbol_count();
  g->symbols = Symbol_arrayof();
  for (int i = 0; i < n; i++) g->symbols[i]->index = i;
  qsort(g->symbols, n, sizeof(Symbol*), Symbolcmpp);
  for (int i = 0; i < n; i++) g->symbols[i]->index = i;
  int i = n - 1;
  while (i > 0 && g->symbols[i]->type == COMPOUND) i--;
  g->nSymbol = i;
  for (i = 1; IsUpper(g->symbols[i]->name[0]); i++) {
  }
  g->nTerminal = i;
}

void NumberRules(Grammar* g) {
  int i = 0;
  for (Rule* rp = g->rule; rp; rp = rp->next) rp->iRule = rp->code ? i++ : -1;
  for (Rule* rp = g->rule; rp; rp = rp->next)
    if (rp->iRule < 0) rp->iRule = i++;
  g->startRule = g->rule;
  g->rule = msort(g->rule, &Rule::next, Rulecmp);
}

}  // namespace vesk
