#include "codegen/acttab.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/support.h"

namespace vesk {

// note [action table packing]
// A parser finds the action of state s on lookahead t at aAction[ofst(s) + t]
// and trusts it only when that slot's lookahead is t. A row may therefore go
// anywhere its pairs land on empty slots, provided no slot already holding
// some lookahead t' sits at ofst + t' (a lookup for t' would accept it).
// Rows are first matched against placements already made (a state with the
// same row shares them, scanning from the top); otherwise the lowest index
// that fits is taken. The test for foreign entries also counts empty slots,
// whose lookahead -1 makes the slot at index i - mnLookahead - 1 rule out i;
// the tables depend on that, so it is kept.
//
// note [packing in linear time]
// Done literally, both searches rescan the whole table for every candidate
// index, which makes packing quadratic in the table size and dominates the
// run on big grammars. The same choices are made from three indexes kept up
// to date as slots fill:
// - a slot s "accepts" offset o when its lookahead equals s + o, that is
//   when lookahead(s) - s == o. Counting the slots below nAction by that
//   difference (all slots, and filled slots only) answers the foreign-entry
//   tests of both searches in constant time;
// - the filled slots of each lookahead, ordered by (action, slot), give the
//   reuse search its candidates, highest first;
// - slots only ever go from empty to filled, so a union-find over "next
//   empty slot at or above i" tells where first fit starts, and a bit set of
//   the filled slots tests 64 candidate indexes at once: a candidate is out
//   when any of its row's slots is filled, and OR-ing the row's slots, each
//   shifted by its distance from the row's smallest lookahead, rules out a
//   whole block of candidates after a few pairs where the table is dense.
// All three are plain arrays indexed by small integers (differences,
// lookaheads, slots): hash maps of the same data took several times the
// memory of the table itself.

// Counts by a difference that may be negative: one array for each sign.
struct acttab_tally {
  std::vector<int> neg;  // neg[-1 - d] for d < 0
  std::vector<int> pos;  // pos[d] for d >= 0

  int get(int d) const {
    if (d < 0) return (size_t)(-1 - d) < neg.size() ? neg[-1 - d] : 0;
    return (size_t)d < pos.size() ? pos[d] : 0;
  }
  void add(int d, int delta) {
    std::vector<int>& v = d < 0 ? neg : pos;
    size_t i = d < 0 ? (size_t)(-1 - d) : (size_t)d;
    if (i >= v.size()) v.resize(i + 1 + i / 2, 0);
    v[i] += delta;
  }
};

struct acttab_index {
  acttab_tally acceptAll;     // by lookahead - slot, slots < nAction
  acttab_tally acceptFilled;  // the same, filled slots only
  // The filled slots of each lookahead as (action, slot), ascending.
  std::vector<std::vector<std::pair<int, int>>> slotsOfLookahead;
  std::vector<int> nextEmpty;  // union-find parent links
  std::vector<uint64_t> filled;  // bit k: slot k holds a pair; two spare words

  // The filled bits of slots at..at+63, bit i for slot at + i.
  uint64_t filled64(int at) const {
    size_t w = size_t(at) >> 6;
    unsigned b = unsigned(at) & 63;
    uint64_t lo = filled[w] >> b;
    return b ? lo | filled[w + 1] << (64 - b) : lo;
  }

  std::vector<std::pair<int, int>>& slotsOf(int lookahead) {
    if ((size_t)lookahead >= slotsOfLookahead.size()) slotsOfLookahead.resize(lookahead + 1);
    return slotsOfLookahead[lookahead];
  }
  int findEmpty(int i) {
    int root = i;
    while (nextEmpty[root] != root) root = nextEmpty[root];
    while (nextEmpty[i] != root) {
      int up = nextEmpty[i];
      nextEmpty[i] = root;
      i = up;
    }
    return root;
  }
};

namespace {

void* grow(void* old, size_t bytes) {
  void* p = realloc(old, bytes);
  if (!p) out_of_memory("malloc failed\n");
  return p;
}

// Brings the slots below `n` into the counted range (they are all empty).
void cover(acttab* p, int n) {
  for (int s = p->nAction; s < n; s++) p->index->acceptAll.add(-1 - s, 1);
  p->nAction = n;
}

// Writes `pair` into slot k, keeping the indexes up to date.
void fill(acttab* p, int k, const acttab_pair& pair) {
  acttab_index* x = p->index;
  if (k >= p->nAction) cover(p, k + 1);
  acttab_pair& slot = p->aAction[k];
  if (slot.lookahead == pair.lookahead && slot.action == pair.action) return;
  if (slot.lookahead >= 0) {
    // Two pairs of one row on the same lookahead: the later one wins.
    x->acceptAll.add(slot.lookahead - k, -1);
    x->acceptFilled.add(slot.lookahead - k, -1);
    std::vector<std::pair<int, int>>& old = x->slotsOf(slot.lookahead);
    old.erase(std::lower_bound(old.begin(), old.end(), std::make_pair(slot.action, k)));
  } else {
    x->acceptAll.add(-1 - k, -1);
  }
  slot = pair;
  x->acceptAll.add(pair.lookahead - k, 1);
  x->acceptFilled.add(pair.lookahead - k, 1);
  std::vector<std::pair<int, int>>& slots = x->slotsOf(pair.lookahead);
  auto at = std::make_pair(pair.action, k);
  slots.insert(std::upper_bound(slots.begin(), slots.end(), at), at);
  x->nextEmpty[k] = k + 1;
  x->filled[size_t(k) >> 6] |= uint64_t(1) << (k & 63);
}

// The highest slot holding (mnLookahead, mnAction) from which the open row
// matches exactly, with no foreign entry in its window; -1 if none.
int find_reuse(acttab* p) {
  acttab_index* x = p->index;
  if ((size_t)p->mnLookahead >= x->slotsOfLookahead.size()) return -1;
  const std::vector<std::pair<int, int>>& slots = x->slotsOfLookahead[p->mnLookahead];
  // The slots holding (mnLookahead, mnAction), highest first.
  auto c = std::lower_bound(slots.begin(), slots.end(), std::make_pair(p->mnAction + 1, INT_MIN));
  const acttab_pair* a = p->aAction;
  for (; c != slots.begin() && (c - 1)->first == p->mnAction;) {
    --c;
    const int slot = c->second;
    bool same = true;
    for (int j = 0; j < p->nLookahead && same; j++) {
      const acttab_pair& r = p->aLookahead[j];
      int k = r.lookahead - p->mnLookahead + slot;
      same = k >= 0 && k < p->nAction && a[k].lookahead == r.lookahead &&
             a[k].action == r.action;
    }
    if (same && x->acceptFilled.get(p->mnLookahead - slot) == p->nLookahead) return slot;
  }
  return -1;
}

// The lowest index at which the open row lands on empty slots only and no
// slot below nAction, empty or not, would be accepted by its offset.
int find_first_fit(acttab* p) {
  acttab_index* x = p->index;
  const int limit = p->nActionAlloc - p->mxLookahead;
  // Blocks start at multiples of 64; blocks whose own slots are all filled
  // are stepped over.
  for (int block = x->findEmpty(0) & ~63; block < limit;
       block = block + 64 < limit ? x->findEmpty(block + 64) & ~63 : limit) {
    // Bit i: index block + i puts some pair of the row on a filled slot.
    uint64_t busy = 0;
    for (int j = 0; j < p->nLookahead && busy != ~uint64_t(0); j++)
      busy |= x->filled64(p->aLookahead[j].lookahead - p->mnLookahead + block);
    uint64_t fits = ~busy;
    if (limit - block < 64) fits &= (uint64_t(1) << (limit - block)) - 1;
    for (; fits; fits &= fits - 1) {
      int c = block + __builtin_ctzll(fits);
      if (x->acceptAll.get(p->mnLookahead - c) == 0) return c;
    }
  }
  return limit;
}

}  // namespace

acttab* acttab_alloc() {
  acttab* p = new (std::nothrow) acttab();
  acttab_index* x = p ? new (std::nothrow) acttab_index() : nullptr;
  if (!x) out_of_memory("Unable to allocate memory for a new acttab.");
  p->index = x;
  return p;
}

void acttab_free(acttab* p) {
  if (!p) return;
  free(p->aAction);
  free(p->aLookahead);
  delete p->index;
  delete p;
}

void acttab_action(acttab* p, int lookahead, int action) {
  if (p->nLookahead >= p->nLookaheadAlloc) {
    p->nLookaheadAlloc += 25;
    p->aLookahead = static_cast<acttab_pair*>(
        grow(p->aLookahead, sizeof(acttab_pair) * p->nLookaheadAlloc));
  }
  if (p->nLookahead == 0) {
    p->mxLookahead = lookahead;
    p->mnLookahead = lookahead;
    p->mnAction = action;
  } else {
    if (p->mxLookahead < lookahead) p->mxLookahead = lookahead;
    if (p->mnLookahead > lookahead) {
      p->mnLookahead = lookahead;
      p->mnAction = action;
    }
  }
  p->aLookahead[p->nLookahead].lookahead = lookahead;
  p->aLookahead[p->nLookahead].action = action;
  p->nLookahead++;
}

int acttab_insert(acttab* p) {
  if (p->nAction + p->mxLookahead + 1 >= p->nActionAlloc) {
    int old = p->nActionAlloc;
    p->nActionAlloc = p->nAction + p->mxLookahead + 1 + p->nActionAlloc + 20;
    p->aAction = static_cast<acttab_pair*>(
        grow(p->aAction, sizeof(acttab_pair) * p->nActionAlloc));
    for (int i = old; i < p->nActionAlloc; i++) p->aAction[i] = acttab_pair{};
    // One more link than slots, so "no empty slot below the end" has a root.
    std::vector<int>& next = p->index->nextEmpty;
    if (!next.empty()) next.pop_back();
    for (int i = old; i <= p->nActionAlloc; i++) next.push_back(i);
    p->index->filled.resize(size_t(p->nActionAlloc) / 64 + 2, 0);
  }

  int i = find_reuse(p);
  if (i < 0) i = find_first_fit(p);

  for (int j = 0; j < p->nLookahead; j++) {
    const acttab_pair& r = p->aLookahead[j];
    fill(p, r.lookahead - p->mnLookahead + i, r);
  }
  p->nLookahead = 0;
  return i - p->mnLookahead;
}

}  // namespace vesk
