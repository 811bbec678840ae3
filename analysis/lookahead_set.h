// The analysis' terminal sets (first sets in Symbol.firstSet, follow sets in
// Config.fws): packed bit sets, one bit per terminal, of one length per run.
#pragma once

#include <cstdint>

#include "analysis/context.h"
#include "core/model.h"

namespace vesk {

// A first or follow set is read only through these functions. With hundreds
// of terminals and tens of thousands of configurations, one bit per terminal
// keeps the sets an eighth of the size and makes every union a few word
// operations. The length and the storage are the run's (SetStore in
// context.h).

/// Fixes the length of the sets made from now on: room for g->nTerminal bits.
void LookaheadSet_size(Grammar* g);
/// The number of 64-bit words of a set.
inline int LookaheadSet_words(Grammar* g) { return Analysis_of(g).sets.words; }
/// A new empty set.
Set LookaheadSet_new(Grammar* g);
/// A new empty set from the arena, which lives as long as the run (a first set).
Set LookaheadSet_newLasting(Grammar* g);
/// Gives a set back for reuse.
void LookaheadSet_free(Grammar* g, Set s);
/// Keeps the follow sets of the complete configurations of every state as
/// kept sets (note [kept sets]), read only through LookaheadSet_eachKept,
/// and hands back the memory of all other sets: the fws of every other
/// configuration becomes null.
void LookaheadSet_keepComplete(Grammar* g);
/// Hands back, as far as their storage allows, the kept sets of the states
/// before `state` (numbers in Grammar.sorted); their fws become null.
void LookaheadSet_releaseBefore(Grammar* g, int state);
/// Hands back the memory of every set; every configuration's fws becomes null.
void LookaheadSet_releaseAll(Grammar* g);

/// Calls f(e) for each terminal e of a kept set, ascending.
template <class F>
void LookaheadSet_eachKept(const uint64_t* kept, F f) {
  const uint64_t n = kept[0];
  for (uint64_t k = 0; k < n; k++)
    for (uint64_t b = kept[1 + n + k]; b; b &= b - 1) f(int(kept[1 + k] * 64 + __builtin_ctzll(b)));
}

inline bool LookaheadSet_has(const uint64_t* s, int e) { return (s[e >> 6] >> (e & 63)) & 1; }

inline void LookaheadSet_add(Set s, int e) { s[e >> 6] |= uint64_t(1) << (e & 63); }

/// Adds every element of `src` to `dst`, sets of `words` words; true when
/// `dst` grew.
inline bool LookaheadSet_union(Set dst, const uint64_t* src, int words) {
  uint64_t grew = 0;
  for (int i = 0; i < words; i++) {
    uint64_t u = dst[i] | src[i];
    grew |= u ^ dst[i];
    dst[i] = u;
  }
  return grew != 0;
}

}  // namespace vesk
