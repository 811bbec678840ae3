// The configuration-list workspace used while states are built, and the
// propagation-link lists that carry follow sets between configurations.
#pragma once

#include "analysis/context.h"
#include "core/model.h"

namespace vesk {

/// Order of configurations: rule position in the file, then dot.
int Configcmp(const Config* a, const Config* b);

// The workspace is the run's (AnalysisContext.configs).

/// Empties and opens the current and basis lists for a new state.
void Configlist_reset(ConfigWorkspace* ws);
/// The representative of nonterminal sp's closure group in the state last
/// gathered (note [closure groups] in states.cc), or null when the group is
/// not in it; valid until the next reset.
Config* Configlist_groupRep(const ConfigWorkspace* ws, const Symbol* sp);
/// Appends the new configuration (rp, dot) to the state being gathered and
/// to its basis; the callers never add one item twice to one basis.
Config* Configlist_addbasis(ConfigWorkspace* ws, Rule* rp, int dot);
/// Adds the closure of the current list to it, seeding follow sets and
/// recording forward links; reports nonterminals without rules.
void Configlist_closure(Grammar* g);
void Configlist_sort(ConfigWorkspace* ws);
void Configlist_sortbasis(ConfigWorkspace* ws);
/// Hands out the current (basis) list and empties it in the workspace.
Config* Configlist_return(ConfigWorkspace* ws);
Config* Configlist_basis(ConfigWorkspace* ws);
/// Returns a list (linked by next) of link-free records to the pool.
void Configlist_eat(Grammar* g, Config* cfp);

/// Pushes a link to `cfp` at the front of `*plpp`.
void Plink_add(Ref<Plink>* plpp, Config* cfp);
/// Moves every link of `from` to the front of `*to`, one at a time.
void Plink_copy(Ref<Plink>* to, Plink* from);

}  // namespace vesk
