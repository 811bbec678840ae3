// Storage of the follow sets: a chunk list of their own, so that they can be
// handed back once read for the last time, and a free list of returned sets.
#include "analysis/lookahead_set.h"

#include <cstring>
#include <vector>

namespace vesk {

namespace {
int words = 1;
// Returned sets, linked through their first word.
uint64_t* freeSets = nullptr;
ChunkList memory;
// First sets of the nonterminals, `words` words each, from index nTerminal.
std::vector<uint64_t> firsts;
int firstBase = 0;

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

void LookaheadSet_firsts(Grammar* g) {
  firstBase = g->nTerminal;
  int n = g->nSymbol - g->nTerminal;
  firsts.assign((size_t)(n > 0 ? n : 0) * words, 0);
  for (int i = 0; i < n; i++) {
    const char* fs = g->symbols[g->nTerminal + i]->firstSet;
    if (!fs) continue;
    uint64_t* d = &firsts[(size_t)i * words];
    for (int e = 0; e < g->nTerminal; e++)
      if (fs[e]) d[e >> 6] |= uint64_t(1) << (e & 63);
  }
}

const uint64_t* LookaheadSet_first(const Symbol* sp) {
  return &firsts[(size_t)(sp->index - firstBase) * words];
}

void LookaheadSet_dropFirsts() {
  firsts.clear();
  firsts.shrink_to_fit();
}

void LookaheadSet_free(Set set) {
  if (!set) return;
  uint64_t* s = LookaheadSet_bits(set);
  s[0] = reinterpret_cast<uint64_t>(freeSets);
  freeSets = s;
}

}  // namespace vesk
