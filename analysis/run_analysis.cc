// The analysis pipeline: every stage from the rule precedences to the final
// state order, in the one order the run and the tests share.
#include "analysis/actions.h"
#include "analysis/analysis.h"
#include "analysis/configlist.h"
#include "analysis/lookahead_set.h"
#include "analysis/states.h"
#include "core/tables.h"

namespace vesk {

void Analysis_reset() {
  Configlist_forget();
  States_forget();
  LookaheadSet_forget();
  Compress_forget();
  Actions_forget();
}

void RunAnalysis(Grammar* g, const AnalysisOptions& opts) {
  Analysis_reset();
  FindRulePrecedences(g);
  FindFirstSets(g);
  if (opts.stop == STOP_AFTER_FIRST_SETS) return;
  g->nState = 0;
  FindStates(g);                                     // LR(0) states
  g->sorted = State_arrayof();
  if (opts.stop == STOP_AFTER_STATES) return;
  FindLinks(g);
  FindFollowSets(g);                                 // LALR(1) lookaheads
  if (opts.stop == STOP_AFTER_FOLLOW_SETS) return;
  FindActions(g, opts.compress);                     // actions and conflicts
  if (opts.compress) CompressTables(g);
  ResortStates(g, opts.resort);
  FindUnitCycles(g);                                 // rules the parser would loop on
}

}  // namespace vesk
