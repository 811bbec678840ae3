// The report file: every state with its configurations and actions, and the
// symbols with their first sets.
#include <cstdio>

#include "analysis/analysis.h"
#include "analysis/lookahead_set.h"
#include "core/support.h"

namespace vesk {

void RulePrint(FILE* fp, Rule* rp, int cursor) {
  fprintf(fp, "%s ::=", rp->lhs->name);
  for (int i = 0; i <= rp->nrhs; i++) {
    if (i == cursor) fprintf(fp, " *");
    if (i == rp->nrhs) break;
    fprintf(fp, " %s", rhs_text(rp->rhs[i]).c_str());
  }
}

void ConfigPrint(FILE* fp, Config* cfp) { RulePrint(fp, cfp->rp, cfp->dot); }

int PrintAction(Action* ap, FILE* fp, int indent) {
  const char* name = ap->sp->name;
  switch (ap->type) {
    case SHIFT:
      fprintf(fp, "%*s shift        %-7d", indent, name, ap->x.stp->statenum);
      break;
    case ACCEPT:
      fprintf(fp, "%*s accept", indent, name);
      break;
    case REDUCE:
      fprintf(fp, "%*s reduce       %-7d", indent, name, ap->x.rp->iRule);
      RulePrint(fp, ap->x.rp, -1);
      break;
    case SHIFTREDUCE:
      fprintf(fp, "%*s shift-reduce %-7d", indent, name, ap->x.rp->iRule);
      RulePrint(fp, ap->x.rp, -1);
      break;
    case ERROR:
      fprintf(fp, "%*s error", indent, name);
      break;
    case SSCONFLICT:
      fprintf(fp, "%*s shift        %-7d ** Parsing conflict **", indent, name,
              ap->x.stp->statenum);
      break;
    case SRCONFLICT:
    case RRCONFLICT:
      fprintf(fp, "%*s reduce       %-7d ** Parsing conflict **", indent, name, ap->x.rp->iRule);
      break;
    case SH_RESOLVED:
      if (!showPrecedenceConflict) return 0;
      fprintf(fp, "%*s shift        %-7d -- dropped by precedence", indent, name,
              ap->x.stp->statenum);
      break;
    case RD_RESOLVED:
      if (!showPrecedenceConflict) return 0;
      fprintf(fp, "%*s reduce %-7d -- dropped by precedence", indent, name, ap->x.rp->iRule);
      break;
    case NOT_USED:
    default:
      return 0;
  }
  if (ap->spOpt) fprintf(fp, "  /* because %s==%s */", name, ap->spOpt->name);
  return 1;
}

// note [report layout]
// Each state of the tables lists its items (complete ones with their rule
// number), a blank line, its actions and another blank line. Only the first
// nxState states are shown: the auto-reducing states dropped from the end of
// the state order are never entered by the parser. The symbol list closes the
// file, each nonterminal with its first set.
void ReportOutput(Grammar* g) {
  FILE* fp = file_open(g, ".out", "wb");
  if (!fp) return;
  for (int i = 0; i < g->nxState; i++) {
    State* stp = g->sorted[i];
    fprintf(fp, "State %d:\n", stp->statenum);
    Config* cfp = g->basisFlag ? stp->bp : stp->cfp;
    while (cfp) {
      if (cfp->dot == cfp->rp->nrhs) {
        char num[20];
        snprintf(num, sizeof num, "(%d)", cfp->rp->iRule);
        fprintf(fp, "    %5s ", num);
      } else {
        fprintf(fp, "          ");
      }
      ConfigPrint(fp, cfp);
      fprintf(fp, "\n");
      cfp = g->basisFlag ? cfp->bp : cfp->next;
    }
    fprintf(fp, "\n");
    for (Action* ap = stp->ap; ap; ap = ap->next) {
      if (PrintAction(ap, fp, 30)) fprintf(fp, "\n");
    }
    fprintf(fp, "\n");
  }
  fprintf(fp, "----------------------------------------------------\n");
  fprintf(fp, "Symbols:\n");
  for (int i = 0; i < g->nSymbol; i++) {
    Symbol* sp = g->symbols[i];
    fprintf(fp, "  %3d: %s", i, sp->name);
    if (sp->type == NONTERMINAL) {
      fprintf(fp, ":");
      if (sp->lambda) fprintf(fp, " <lambda>");
      if (sp->firstSet) {
        for (int j = 0; j < g->nTerminal; j++) {
          if (LookaheadSet_has(sp->firstSet, j)) fprintf(fp, " %s", g->symbols[j]->name);
        }
      }
    }
    fprintf(fp, "\n");
  }
  fclose(fp);
}

}  // namespace vesk
