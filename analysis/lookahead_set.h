// The analysis' terminal sets (first sets in Symbol.firstSet, follow sets in
// Config.fws): packed bit sets, one bit per terminal, of one length per run.
#pragma once

#include <cstdint>

#include "core/model.h"

namespace vesk {

// A first or follow set is read only through these functions. With hundreds of terminals and tens of
// thousands of configurations, one bit per terminal keeps the sets an eighth
// of the size and makes every union a few word operations.

/// Fixes the length of the sets made from now on: room for `nTerminal` bits.
void LookaheadSet_size(int nTerminal);
/// The number of 64-bit words of a set.
int LookaheadSet_words();
/// A new empty set.
Set LookaheadSet_new();
/// A new empty set from the arena, which lives as long as the run (a first set).
Set LookaheadSet_newLasting();
/// Gives a set back for reuse.
void LookaheadSet_free(Set s);
/// Keeps the follow sets of the complete configurations of every state, moved
/// to fresh storage, and hands back the memory of all other sets: the fws of
/// every other configuration becomes null.
void LookaheadSet_keepComplete(Grammar* g);
/// Hands back, as far as their storage allows, the kept sets of the states
/// before `state` (numbers in Grammar.sorted); their fws become null.
void LookaheadSet_releaseBefore(Grammar* g, int state);
/// Hands back the memory of every set; every configuration's fws becomes null.
void LookaheadSet_releaseAll(Grammar* g);
/// Hands back the memory of every follow set an earlier analysis left (one
/// stopped before FindActions) without reading its configurations, and
/// forgets the length (part of Analysis_reset).
void LookaheadSet_forget();

inline uint64_t* LookaheadSet_bits(Set s) { return reinterpret_cast<uint64_t*>(s); }

inline bool LookaheadSet_has(Set s, int e) {
  return (LookaheadSet_bits(s)[e >> 6] >> (e & 63)) & 1;
}

inline void LookaheadSet_add(Set s, int e) {
  LookaheadSet_bits(s)[e >> 6] |= uint64_t(1) << (e & 63);
}


/// Adds every element of the bit set `src` to `dst`; true when `dst` grew.
inline bool LookaheadSet_union(Set dst, const uint64_t* src) {
  uint64_t* d = LookaheadSet_bits(dst);
  uint64_t grew = 0;
  for (int i = 0, n = LookaheadSet_words(); i < n; i++) {
    uint64_t u = d[i] | src[i];
    grew |= u ^ d[i];
    d[i] = u;
  }
  return grew != 0;
}

}  // namespace vesk
