#include "codegen/acttab.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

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
// - the filled slots by their (lookahead, action) pair give the reuse
//   search its candidates, highest first;
// - slots only ever go from empty to filled, so a union-find over "next
//   empty slot at or above i" lets first fit visit empty slots only.

struct acttab_index {
  std::unordered_map<int, int> acceptAll;     // by lookahead - slot, slots < nAction
  std::unordered_map<int, int> acceptFilled;  // the same, filled slots only
  std::unordered_map<uint64_t, std::vector<int>> slotsOfPair;
  std::vector<int> nextEmpty;                 // union-find parent links

  static uint64_t key(int lookahead, int action) {
    return (uint64_t)(uint32_t)lookahead << 32 | (uint32_t)action;
  }
  static int count(const std::unordered_map<int, int>& m, int d) {
    auto it = m.find(d);
    return it == m.end() ? 0 : it->second;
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
  if (!p) {
    fprintf(stderr, "malloc failed\n");
    exit(1);
  }
  return p;
}

// Brings the slots below `n` into the counted range (they are all empty).
void cover(acttab* p, int n) {
  for (int s = p->nAction; s < n; s++) p->index->acceptAll[-1 - s]++;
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
    x->acceptAll[slot.lookahead - k]--;
    x->acceptFilled[slot.lookahead - k]--;
    std::vector<int>& old = x->slotsOfPair[acttab_index::key(slot.lookahead, slot.action)];
    old.erase(std::find(old.begin(), old.end(), k));
  } else {
    x->acceptAll[-1 - k]--;
  }
  slot = pair;
  x->acceptAll[pair.lookahead - k]++;
  x->acceptFilled[pair.lookahead - k]++;
  std::vector<int>& slots = x->slotsOfPair[acttab_index::key(pair.lookahead, pair.action)];
  slots.insert(std::upper_bound(slots.begin(), slots.end(), k), k);
  x->nextEmpty[k] = k + 1;
}

// The highest slot holding (mnLookahead, mnAction) from which the open row
// matches exactly, with no foreign entry in its window; -1 if none.
int find_reuse(acttab* p) {
  acttab_index* x = p->index;
  auto it = x->slotsOfPair.find(acttab_index::key(p->mnLookahead, p->mnAction));
  if (it == x->slotsOfPair.end()) return -1;
  const std::vector<int>& slots = it->second;  // ascending
  const acttab_pair* a = p->aAction;
  for (auto c = slots.rbegin(); c != slots.rend(); ++c) {
    bool same = true;
    for (int j = 0; j < p->nLookahead && same; j++) {
      const acttab_pair& r = p->aLookahead[j];
      int k = r.lookahead - p->mnLookahead + *c;
      same = k >= 0 && k < p->nAction && a[k].lookahead == r.lookahead &&
             a[k].action == r.action;
    }
    if (same && acttab_index::count(x->acceptFilled, p->mnLookahead - *c) == p->nLookahead)
      return *c;
  }
  return -1;
}

// The lowest index at which the open row lands on empty slots only and no
// slot below nAction, empty or not, would be accepted by its offset.
int find_first_fit(acttab* p) {
  acttab_index* x = p->index;
  const acttab_pair* a = p->aAction;
  const int limit = p->nActionAlloc - p->mxLookahead;
  for (int c = x->findEmpty(0); c < limit; c = x->findEmpty(c + 1)) {
    if (acttab_index::count(x->acceptAll, p->mnLookahead - c) != 0) continue;
    bool free_slots = true;
    for (int j = 0; j < p->nLookahead && free_slots; j++) {
      int k = p->aLookahead[j].lookahead - p->mnLookahead + c;
      free_slots = k >= 0 && a[k].lookahead < 0;
    }
    if (free_slots) return c;
  }
  return limit;
}

}  // namespace

acttab* acttab_alloc() {
  acttab* p = new (std::nothrow) acttab();
  acttab_index* x = p ? new (std::nothrow) acttab_index() : nullptr;
  if (!x) {
    fprintf(stderr, "Unable to allocate memory for a new acttab.");
    exit(1);
  }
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
