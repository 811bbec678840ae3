// Storage of the follow sets: chunk lists of their own, so that they can be
// handed back once read for the last time, and a free list of returned sets.
#include "analysis/lookahead_set.h"

#include <cstring>
#include <vector>

namespace vesk {

namespace {
template <class F>
void each_config(Grammar* g, F f) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) f(cfp);
}
}  // namespace

void LookaheadSet_size(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  st.words = g->nTerminal > 0 ? (g->nTerminal + 63) / 64 : 1;
  // Sets of an earlier length must not be handed out again.
  st.freeSets = nullptr;
}

Set LookaheadSet_new(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  uint64_t* s;
  if (st.freeSets) {
    s = st.freeSets;
    st.freeSets = reinterpret_cast<uint64_t*>(s[0]);
  } else {
    s = static_cast<uint64_t*>(ChunkList_alloc(&st.memory, sizeof(uint64_t) * st.words));
    if (!s) memory_error();
  }
  memset(s, 0, sizeof(uint64_t) * st.words);
  return s;
}

Set LookaheadSet_newLasting(Grammar* g) {
  Set s = static_cast<Set>(arena_alloc(sizeof(uint64_t) * Analysis_of(g).sets.words));
  if (!s) memory_error();
  return s;
}

// note [kept sets]
// Once the follow sets are final, only those of the complete items are read
// again, each once, by FindActions, terminal by terminal. They are kept as
// their words that hold a terminal, each with its index (a count, then the
// indices, then the words), so that a set of a few terminals takes a few
// words however many terminals the grammar has: with thousands of
// terminals, copies of whole sets made the run's peak. The copies are made
// while every set still stands, in blocks of consecutive states that
// FindActions hands back as it passes them.
void LookaheadSet_keepComplete(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  StateBlocks_releaseAll(&st.kept);
  const int words = st.words;
  for (int i = 0; i < g->nState; i++) {
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      if (cfp->dot < cfp->rp->nrhs || !cfp->fws) {
        cfp->fws = nullptr;
        continue;
      }
      const uint64_t* dense = cfp->fws;
      uint64_t n = 0;
      for (int w = 0; w < words; w++) n += dense[w] != 0;
      Set s = static_cast<Set>(StateBlocks_alloc(&st.kept, i, sizeof(uint64_t) * (1 + 2 * n)));
      if (!s) memory_error();
      s[0] = n;
      for (int w = 0, k = 0; w < words; w++) {
        if (!dense[w]) continue;
        s[1 + k] = (uint64_t)w;
        s[1 + n + k] = dense[w];
        k++;
      }
      cfp->fws = s;
    }
  }
  st.freeSets = nullptr;
  ChunkList_release(&st.memory);
}

void LookaheadSet_releaseBefore(Grammar* g, int state) {
  SetStore& st = Analysis_of(g).sets;
  int from = StateBlocks_releaseBefore(&st.kept, 0);
  int to = StateBlocks_releaseBefore(&st.kept, state);
  for (int i = from; i < to; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) cfp->fws = nullptr;
}

void LookaheadSet_releaseAll(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  each_config(g, [](Config* cfp) { cfp->fws = nullptr; });
  st.freeSets = nullptr;
  ChunkList_release(&st.memory);
  StateBlocks_releaseAll(&st.kept);
}

void LookaheadSet_free(Grammar* g, Set s) {
  if (!s) return;
  SetStore& st = Analysis_of(g).sets;
  s[0] = reinterpret_cast<uint64_t>(st.freeSets);
  st.freeSets = s;
}

}  // namespace vesk
