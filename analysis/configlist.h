// The configuration-list workspace used while states are built, and the
// propagation-link lists that carry follow sets between configurations.
#pragma once

#include "core/model.h"

namespace vesk {

/// Order of configurations: rule position in the file, then dot.
int Configcmp(const Config* a, const Config* b);

/// Empties and opens the current and basis lists for a new state.
void Configlist_reset();
/// The representative of nonterminal sp's closure group in the state last
/// gathered (note [closure groups] in states.cc), or null when the group is
/// not in it; valid until the next reset.
Config* Configlist_groupRep(const Symbol* sp);
/// Drops the workspace of an earlier analysis (part of Analysis_reset).
void Configlist_forget();
/// Appends the new configuration (rp, dot) to the state being gathered and
/// to its basis; the callers never add one item twice to one basis.
Config* Configlist_addbasis(Rule* rp, int dot);
/// Adds the closure of the current list to it, seeding follow sets and
/// recording forward links; reports nonterminals without rules.
void Configlist_closure(Grammar* g);
void Configlist_sort();
void Configlist_sortbasis();
/// Hands out the current (basis) list and empties it in the workspace.
Config* Configlist_return();
Config* Configlist_basis();
/// Returns a list (linked by next) of link-free records to the pool.
void Configlist_eat(Config* cfp);

/// Pushes a link to `cfp` at the front of `*plpp`.
void Plink_add(Ref<Plink>* plpp, Config* cfp);
/// Moves every link of `from` to the front of `*to`, one at a time.
void Plink_copy(Ref<Plink>* to, Plink* from);

}  // namespace vesk
