// Storage of the follow sets: slabs from the run's arena and a free list of
// returned sets.
#include "analysis/lookahead_set.h"

#include <cstring>
#include <vector>

namespace vesk {

namespace {
int words = 1;
constexpr int kSlab = 256;
// Returned sets, linked through their first word.
uint64_t* freeSets = nullptr;
uint64_t* slab = nullptr;
int slabLeft = 0;
// First sets of the nonterminals, `words` words each, from index nTerminal.
std::vector<uint64_t> firsts;
int firstBase = 0;
}  // namespace

void LookaheadSet_size(int nTerminal) {
  words = nTerminal > 0 ? (nTerminal + 63) / 64 : 1;
  // Sets of an earlier length must not be handed out again.
  freeSets = nullptr;
  slab = nullptr;
  slabLeft = 0;
}

int LookaheadSet_words() { return words; }

Set LookaheadSet_new() {
  uint64_t* s;
  if (freeSets) {
    s = freeSets;
    freeSets = reinterpret_cast<uint64_t*>(s[0]);
  } else {
    if (slabLeft == 0) {
      slab = static_cast<uint64_t*>(arena_alloc(sizeof(uint64_t) * words * kSlab));
      if (!slab) memory_error();
      slabLeft = kSlab;
    }
    s = slab;
    slab += words;
    slabLeft--;
  }
  memset(s, 0, sizeof(uint64_t) * words);
  return reinterpret_cast<Set>(s);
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

void LookaheadSet_free(Set set) {
  if (!set) return;
  uint64_t* s = LookaheadSet_bits(set);
  s[0] = reinterpret_cast<uint64_t>(freeSets);
  freeSets = s;
}

}  // namespace vesk
