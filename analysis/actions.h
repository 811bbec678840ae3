// Action lists of the states: adding actions, their order within a state,
// the resolution of two actions on one lookahead, and the default reduce.
#pragma once

#include "core/model.h"

namespace vesk {

/// Pushes a new action at the front of `*app`; `arg` is the target state of
/// a SHIFT, else the rule.
void Action_add(Ref<Action>* app, ActionType type, Symbol* sp, void* arg);
/// Lookahead index, then type, then (reduce-like) rule position, then the
/// action created later first.
int actioncmp(const Action* a, const Action* b);
/// Sorts an action list into the order of actioncmp, returning its new head.
Action* Action_sort(Grammar* g, Action* list);
/// Resolves `a` against the later action `b` on the same lookahead by
/// precedence and associativity; returns the number of new conflicts (0/1).
int resolve_conflict(Action* a, Action* b);
/// Resolves every pair of actions on one lookahead of a sorted list, each
/// with the later ones, as resolve_conflict does; returns the conflicts.
int resolve_conflicts(Action* list);
/// Makes the state's most common reduce its default ("{default}"), marking
/// the reduces it replaces NOT_USED, and notes an auto-reducing state.
void choose_default(Grammar* g, State* stp);

}  // namespace vesk
