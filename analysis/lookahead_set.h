// The analysis' terminal sets: first sets (Symbol.firstSet), bit sets of one
// bit per terminal, and follow sets (Config.fws), the words of such a bit
// set that hold a terminal.
#pragma once

#include <cstdint>

#include "analysis/context.h"
#include "core/model.h"

namespace vesk {

// A set is read only through these functions. With hundreds of terminals
// and tens of thousands of configurations, one bit per terminal keeps the
// sets an eighth of the size and makes every union a few word operations.
// A follow set holds a few terminals however many the grammar has (on
// grammars of thousands of terminals, six or seven in three words of a
// hundred or more), so where terminals are many it keeps only its words
// that hold one (note [follow sets by their words]). The length and the
// storage are the run's (SetStore in context.h).

/// Fixes the length of the sets made from now on: room for g->nTerminal bits.
void LookaheadSet_size(Grammar* g);
/// The number of 64-bit words of a first set.
inline int LookaheadSet_words(Grammar* g) { return Analysis_of(g).sets.words; }
/// A new empty first set from the arena, which lives as long as the run.
Set LookaheadSet_newLasting(Grammar* g);

inline bool LookaheadSet_has(const uint64_t* s, int e) { return (s[e >> 6] >> (e & 63)) & 1; }

inline void LookaheadSet_add(Set s, int e) { s[e >> 6] |= uint64_t(1) << (e & 63); }

/// Adds every element of `src` to `dst`, first sets of `words` words; true
/// when `dst` grew.
inline bool LookaheadSet_union(Set dst, const uint64_t* src, int words) {
  uint64_t grew = 0;
  for (int i = 0; i < words; i++) {
    uint64_t u = dst[i] | src[i];
    grew |= u ^ dst[i];
    dst[i] = u;
  }
  return grew != 0;
}

/// One word of a follow set kept as a list: the terminals at*64 to at*64+63
/// present in it.
struct SetWord {
  uint64_t bits = 0;
  uint64_t at = 0;
};

/// A follow set (note [follow sets by their words]): a bit set of one word
/// per 64 terminals (`asBits`, n of them), or its words that hold a
/// terminal, by ascending index (n of room for cap SetWords); a list that
/// would take more room than the bit set becomes one.
struct FollowSet {
  Ref<uint64_t> data = nullptr;
  uint32_t n = 0;
  uint32_t cap : 31 = 0;
  uint32_t asBits : 1 = 0;
};

/// A new empty follow set.
FollowSet* FollowSet_new(Grammar* g);
/// Gives a follow set back for reuse.
void FollowSet_free(Grammar* g, FollowSet* s);
/// Adds the list word w, which the set does not have yet.
void FollowSet_insert(Grammar* g, FollowSet* s, SetWord w);
/// Adds terminal e.
inline void FollowSet_add(Grammar* g, FollowSet* s, int e) {
  const uint64_t at = uint64_t(e >> 6), bit = uint64_t(1) << (e & 63);
  if (s->asBits) {
    s->data[at] |= bit;
    return;
  }
  SetWord* w = reinterpret_cast<SetWord*>(static_cast<uint64_t*>(s->data));
  for (uint32_t k = 0; k < s->n; k++) {
    if (w[k].at == at) {
      w[k].bits |= bit;
      return;
    }
  }
  FollowSet_insert(g, s, SetWord{bit, at});
}
/// Lists the words of every nonterminal's first set, for FollowSet_addFirst
/// (after FindFirstSets).
void FollowSet_listFirstSets(Grammar* g);
/// FollowSet_addFirst and FollowSet_union where a set is a list of words.
void FollowSet_mergeFirst(Grammar* g, FollowSet* s, const Symbol* sp);
bool FollowSet_merge(Grammar* g, FollowSet* dst, const FollowSet* src);
/// Adds every terminal of the first set of the nonterminal `sp`.
inline void FollowSet_addFirst(Grammar* g, FollowSet* s, const Symbol* sp) {
  if (s->asBits)
    LookaheadSet_union(s->data, sp->firstSet, int(s->n));
  else
    FollowSet_mergeFirst(g, s, sp);
}
/// Adds every terminal of `src` (another set) to `dst`; true when it grew.
inline bool FollowSet_union(Grammar* g, FollowSet* dst, const FollowSet* src) {
  if (dst->asBits && src->asBits) return LookaheadSet_union(dst->data, src->data, int(dst->n));
  return FollowSet_merge(g, dst, src);
}

/// Calls f(e) for each terminal e of the set, ascending.
template <class F>
void FollowSet_each(const FollowSet* s, F f) {
  const uint64_t* d = s->data;
  for (uint32_t k = 0; k < s->n; k++) {
    const uint64_t bits = s->asBits ? d[k] : d[2 * k];
    const uint64_t at = s->asBits ? k : d[2 * k + 1];
    for (uint64_t b = bits; b; b &= b - 1) f(int(at * 64 + __builtin_ctzll(b)));
  }
}

inline bool FollowSet_has(const FollowSet* s, int e) {
  bool found = false;
  FollowSet_each(s, [&](int x) { found |= x == e; });
  return found;
}

/// The state's one complete item when, with the defaults chosen as
/// FindActions goes, its reduces are needed only on the terminals the state
/// shifts and on its first other lookahead (note [reduces that a default
/// replaces] in actions.cc), with the shifted terminals marked for
/// LookaheadSet_eachNeeded; else null. Reads the state's successors
/// (State.shifts), so before FindActions has made them its actions.
const Config* LookaheadSet_soleReduce(Grammar* g, const State* stp);
/// Calls f(e) for the terminals e of `fws` that the state last given to
/// LookaheadSet_soleReduce needs: those it shifts and its first other one.
template <class F>
void LookaheadSet_eachNeeded(Grammar* g, const FollowSet* fws, F f) {
  const ActionScratch& ax = Analysis_of(g).actions;
  bool other = false;
  FollowSet_each(fws, [&](int e) {
    if (ax.shiftMark[e] != ax.shiftStamp) {
      if (other) return;
      other = true;
    }
    f(e);
  });
}

/// Keeps the follow sets of the complete configurations of every state,
/// copied to storage of their own, and hands back the memory of all other
/// sets: the fws of every other configuration becomes null.
void LookaheadSet_keepComplete(Grammar* g);
/// Hands back, as far as their storage allows, the kept sets of the states
/// before `state` (numbers in Grammar.sorted); their fws become null.
void LookaheadSet_releaseBefore(Grammar* g, int state);
/// Hands back the memory of every set; every configuration's fws becomes null.
void LookaheadSet_releaseAll(Grammar* g);

}  // namespace vesk
