// Storage of the follow sets: chunk lists of their own, so that they can be
// handed back once read for the last time, and a free list of returned sets.
#include "analysis/lookahead_set.h"

#include <cstring>
#include <vector>

namespace vesk {

namespace {
// The kept sets of complete configurations, in blocks of consecutive
// states of about one chunk each, so that FindActions, which reads them in
// state order, can hand each block back as soon as it is past its states.
struct KeptBlock {
  ChunkList sets;
  int endState;  // the block holds the sets of the states before this one
};

// The sets' length and storage for the run.
struct SetStore {
  int words = 1;
  // Returned sets, linked through their first word.
  uint64_t* freeSets = nullptr;
  ChunkList memory;
  std::vector<KeptBlock> kept;
  size_t keptDone = 0;  // blocks handed back so far
};
SetStore st;

template <class F>
void each_config(Grammar* g, F f) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) f(cfp);
}
}  // namespace

void LookaheadSet_size(int nTerminal) {
  st.words = nTerminal > 0 ? (nTerminal + 63) / 64 : 1;
  // Sets of an earlier length must not be handed out again.
  st.freeSets = nullptr;
}

int LookaheadSet_words() { return st.words; }

Set LookaheadSet_new() {
  uint64_t* s;
  if (st.freeSets) {
    s = st.freeSets;
    st.freeSets = reinterpret_cast<uint64_t*>(s[0]);
  } else {
    s = static_cast<uint64_t*>(ChunkList_alloc(&st.memory, sizeof(uint64_t) * st.words));
    if (!s) memory_error();
  }
  memset(s, 0, sizeof(uint64_t) * st.words);
  return reinterpret_cast<Set>(s);
}

Set LookaheadSet_newLasting() {
  Set s = static_cast<Set>(arena_alloc(sizeof(uint64_t) * st.words));
  if (!s) memory_error();
  return s;
}

namespace {
constexpr size_t kBlockBytes = 60 << 10;

void release_kept(size_t upTo) {
  for (; st.keptDone < upTo; st.keptDone++) ChunkList_release(&st.kept[st.keptDone].sets);
}
}  // namespace

void LookaheadSet_keepComplete(Grammar* g) {
  release_kept(st.kept.size());
  st.kept.clear();
  st.keptDone = 0;
  const size_t bytes = sizeof(uint64_t) * st.words;
  size_t used = kBlockBytes;
  for (int i = 0; i < g->nState; i++) {
    size_t need = 0;
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next)
      if (cfp->dot == cfp->rp->nrhs) need += bytes;
    if (need && used + need > kBlockBytes) {
      st.kept.push_back(KeptBlock{});
      used = 0;
    }
    used += need;
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      if (cfp->dot < cfp->rp->nrhs) {
        cfp->fws = nullptr;
        continue;
      }
      Set s = static_cast<Set>(ChunkList_alloc(&st.kept.back().sets, bytes));
      if (!s) memory_error();
      memcpy(s, cfp->fws, bytes);
      cfp->fws = s;
    }
    if (!st.kept.empty()) st.kept.back().endState = i + 1;
  }
  st.freeSets = nullptr;
  ChunkList_release(&st.memory);
}

void LookaheadSet_releaseBefore(Grammar* g, int state) {
  size_t upTo = st.keptDone;
  while (upTo < st.kept.size() && st.kept[upTo].endState <= state) upTo++;
  if (upTo == st.keptDone) return;
  int from = st.keptDone == 0 ? 0 : st.kept[st.keptDone - 1].endState;
  for (int i = from; i < st.kept[upTo - 1].endState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) cfp->fws = nullptr;
  release_kept(upTo);
}

void LookaheadSet_releaseAll(Grammar* g) {
  each_config(g, [](Config* cfp) { cfp->fws = nullptr; });
  st.freeSets = nullptr;
  ChunkList_release(&st.memory);
  release_kept(st.kept.size());
  st.kept.clear();
  st.kept.shrink_to_fit();
  st.keptDone = 0;
}

void LookaheadSet_forget() {
  ChunkList_release(&st.memory);
  for (KeptBlock& b : st.kept) ChunkList_release(&b.sets);
  st = {};
}

void LookaheadSet_free(Set set) {
  if (!set) return;
  uint64_t* s = LookaheadSet_bits(set);
  s[0] = reinterpret_cast<uint64_t>(st.freeSets);
  st.freeSets = s;
}

}  // namespace vesk
