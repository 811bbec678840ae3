// Storage of the follow sets: a chunk list of their own, so that they can be
// handed back once read for the last time, and a free list of returned sets.
#include "analysis/lookahead_set.h"

#include <cstring>

namespace vesk {

namespace {
int words = 1;
// Returned sets, linked through their first word.
uint64_t* freeSets = nullptr;
ChunkList memory;

template <class F>
void each_config(Grammar* g, F f) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) f(cfp);
}
}  // namespace

void LookaheadSet_size(int nTerminal) {
  words = nTerminal > 0 ? (nTerminal + 63) / 64 : 1;
  // Sets of an earlier length must not be handed out again.
  freeSets = nullptr;
}

int LookaheadSet_words() { return words; }

Set LookaheadSet_new() {
  uint64_t* s;
  if (freeSets) {
    s = freeSets;
    freeSets = reinterpret_cast<uint64_t*>(s[0]);
  } else {
    s = static_cast<uint64_t*>(ChunkList_alloc(&memory, sizeof(uint64_t) * words));
    if (!s) memory_error();
  }
  memset(s, 0, sizeof(uint64_t) * words);
  return reinterpret_cast<Set>(s);
}

Set LookaheadSet_newLasting() {
  Set s = static_cast<Set>(arena_alloc(sizeof(uint64_t) * words));
  if (!s) memory_error();
  return s;
}

void LookaheadSet_keepComplete(Grammar* g) {
  ChunkList kept;
  const size_t bytes = sizeof(uint64_t) * words;
  each_config(g, [&](Config* cfp) {
    if (cfp->dot < cfp->rp->nrhs) {
      cfp->fws = nullptr;
      return;
    }
    Set s = static_cast<Set>(ChunkList_alloc(&kept, bytes));
    if (!s) memory_error();
    memcpy(s, cfp->fws, bytes);
    cfp->fws = s;
  });
  freeSets = nullptr;
  ChunkList_release(&memory);
  memory = kept;
}

void LookaheadSet_releaseAll(Grammar* g) {
  each_config(g, [](Config* cfp) { cfp->fws = nullptr; });
  freeSets = nullptr;
  ChunkList_release(&memory);
}

void LookaheadSet_free(Set set) {
  if (!set) return;
  uint64_t* s = LookaheadSet_bits(set);
  s[0] = reinterpret_cast<uint64_t>(freeSets);
  freeSets = s;
}

}  // namespace vesk
