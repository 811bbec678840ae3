// The analysis pipeline: every stage from the rule precedences to the final
// state order, in the one order the run and the tests share.
#include <new>

#include "analysis/actions.h"
#include "analysis/analysis.h"
#include "analysis/configlist.h"
#include "analysis/context.h"
#include "analysis/lookahead_set.h"
#include "analysis/states.h"
#include "core/tables.h"

namespace vesk {

AnalysisContext::~AnalysisContext() {
  ChunkList_release(&transitions);
  ChunkList_release(&sets.memory);
  StateBlocks_releaseAll(&sets.kept);
}

AnalysisContext* Analysis_new() {
  void* p = arena_alloc(sizeof(AnalysisContext));
  if (!p) memory_error();
  AnalysisContext* cx = new (p) AnalysisContext();
  arena_on_reset([](void* q) { static_cast<AnalysisContext*>(q)->~AnalysisContext(); }, cx);
  return cx;
}

void RunAnalysis(Grammar* g, const AnalysisOptions& opts, const ActionRowSink& rows) {
  // Each analysis starts from a new context, as in a fresh process.
  g->analysis = Analysis_new();
  g->analysis->sets.denseWords = opts.denseSetWords;
  g->analysis->sets.trimKept = opts.compress && !rows.take && opts.stop == STOP_AT_END;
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
  FindActions(g, opts.compress, rows);               // actions and conflicts
  if (opts.compress) CompressTables(g);
  ResortStates(g, opts.resort);
  FindUnitCycles(g);                                 // rules the parser would loop on
}

}  // namespace vesk
