// Rule precedences and first sets: the first two analysis steps.
#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"
#include "core/support.h"

namespace vesk {

void FindRulePrecedences(Grammar* g) {
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (rp->precSym) continue;
    for (int i = 0; i < rp->nrhs && !rp->precSym; i++) {
      Symbol* sp = rp->rhs[i];
      if (sp->type == COMPOUND) {
        // A class lends the precedence of its first member that has one.
        for (int j = 0; j < sp->nSubsym; j++) {
          if (sp->subsym[j]->prec >= 0) {
            rp->precSym = sp->subsym[j];
            break;
          }
        }
      } else if (sp->prec >= 0) {
        rp->precSym = sp;
      }
    }
  }
}

namespace {
// Adds e to s; true when it was not there yet.
bool first_add(Set s, int e) {
  if (LookaheadSet_has(s, e)) return false;
  LookaheadSet_add(s, e);
  return true;
}
}  // namespace

void FindFirstSets(Grammar* g) {
  for (int i = 0; i < g->nSymbol; i++) g->symbols[i]->lambda = 0;
  // First sets are bit sets like the follow sets (lookahead_set.h).
  LookaheadSet_size(g->nTerminal);
  for (int i = g->nTerminal; i < g->nSymbol; i++)
    g->symbols[i]->firstSet = LookaheadSet_newLasting();

  // Nullable nonterminals: a rule whose every element is a nullable
  // nonterminal makes its left-hand side nullable.
  bool progress;
  do {
    progress = false;
    for (Rule* rp = g->rule; rp; rp = rp->next) {
      if (rp->lhs->lambda) continue;
      int i = 0;
      for (; i < rp->nrhs; i++) {
        Symbol* sp = rp->rhs[i];
        if (sp->type == COMPOUND || sp->index < g->nTerminal || !sp->lambda)
          break;
      }
      if (i == rp->nrhs) {
        rp->lhs->lambda = 1;
        progress = true;
      }
    }
  } while (progress);

  // First sets, until a whole pass adds nothing.
  do {
    progress = false;
    for (Rule* rp = g->rule; rp; rp = rp->next) {
      Symbol* s1 = rp->lhs;
      for (int i = 0; i < rp->nrhs; i++) {
        Symbol* s2 = rp->rhs[i];
        if (s2->type == COMPOUND) {
          for (int j = 0; j < s2->nSubsym; j++)
            if (first_add(s1->firstSet, s2->subsym[j]->index)) progress = true;
          break;
        }
        if (s2->index < g->nTerminal) {
          if (first_add(s1->firstSet, s2->index)) progress = true;
          break;
        }
        if (s1 == s2) {
          if (!s1->lambda) break;
        } else {
          if (LookaheadSet_union(s1->firstSet, LookaheadSet_bits(s2->firstSet))) progress = true;
          if (!s2->lambda) break;
        }
      }
    }
  } while (progress);
}

}  // namespace vesk
