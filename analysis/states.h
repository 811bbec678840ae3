// LR(0) state construction: turning gathered bases into states and building
// each new state's successors and shift actions.
#pragma once

#include <vector>

#include "analysis/analysis.h"
#include "core/model.h"

namespace vesk {

/// The same symbol, or two classes with the same members in the same order.
bool same_symbol(const Symbol* a, const Symbol* b);
/// The state for the basis in the workspace: an existing one (whose links
/// absorb the new basis's) or a new one, numbered and fully expanded.
State* getstate(Grammar* g);
/// Creates the successors of the new state `stp` and its SHIFT actions, and
/// in turn those of every new successor (depth first).
void buildshifts(Grammar* g, State* stp);
/// The item stands for its closure group (note [closure groups]): it is at
/// the start of its left-hand side's first rule.
inline bool Config_isRepresentative(const Config* cfp) {
  return cfp->dot == 0 && cfp->rp == cfp->rp->lhs->rule;
}


/// Hands back every successor array (FindActions has turned them into
/// actions).
void Transitions_releaseAll(Grammar* g);

}  // namespace vesk
