// Placing the states' action rows into the one shared action array, with
// the search for a row's offset and the reuse of an identical row.
#include "codegen/acttab.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unordered_map>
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
// run on big grammars. The same choices are made from indexes kept up to
// date as slots fill. Throughout, a slot s holding lookahead t "accepts" the
// offset s - t; every pair of a row placed at offset o accepts o, so the
// slots accepting o are exactly the pairs placed with that offset.
// - Counting the slots below nAction, empty ones included, by lookahead -
//   slot answers the foreign-entry test of first fit in constant time.
// - Reuse: a row can be reused at offset o exactly when the filled slots
//   accepting o are its own pairs, no more and no fewer (its pairs all match
//   there, and their number is the count of accepting slots). Only offsets
//   that rows were placed at have filled slots; each keeps that count and
//   the sum of a hash of those slots' pairs, and the offsets are filed by
//   the sum. The row's own sum names the few offsets worth the literal test
//   (two offsets can hold the same pairs when a row gave a lookahead twice),
//   and the highest one that passes is the one the downward scan meets first.
// - First fit: slots only ever go from empty to filled, so a union-find over
//   "next empty slot at or above i" tells where the search starts, and a bit
//   set of the filled slots tests 64 candidate indexes at once: a candidate
//   is out when any of its row's slots is filled, and OR-ing the row's slots,
//   each shifted by its distance from the row's smallest lookahead, rules out
//   a whole block of candidates after a few pairs where the table is dense.
//   See note [row shapes] for what one search leaves to the next.
// What grows with the table is kept in plain arrays indexed by differences
// and slots; hash maps keyed by slot took several times the memory of the
// table itself. The hash maps here hold one entry per placed row or shape.
//
// note [row shapes]
// Whether a row's slots are free at index i depends only on its shape, the
// distances of its lookaheads from the smallest one. Many states share a
// shape (the same tokens with other actions), and a candidate that lands on
// a filled slot stays out for good, since slots never empty again. So each
// shape remembers how far its searches have got: below `resume`, every index
// except those in `pending` puts a pair on a filled slot. The pending ones
// had free slots but were refused by the foreign-entry test, which can turn
// (a refusing empty slot fills, or the next row has another smallest
// lookahead); the next search of the shape tries them again, in order, and
// then goes on from `resume`. Its answer is the lowest passing index, the
// same as a scan from 0 would give. Growing the table only adds empty slots
// above every index already searched, so what a shape knows stays true. A
// pending index is put to the foreign-entry test first, one look into the
// counts, and its slots are looked at only when it passes: most are
// refused again (on large grammars a shape's list holds a thousand of them
// and each slot is a look of its own), and one found on a filled slot then
// leaves the list, so an index may stay after its slots fill until it next
// passes that test; the answer is the same.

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

// The distances of a row's lookaheads from its smallest one, ascending and
// without repeats (stored in acttab_index::shapeDist), and what the first-fit
// searches of rows of that shape have found out (note [row shapes]).
struct acttab_shape {
  int at = 0;  // first distance in shapeDist
  int len = 0;
  int resume = 0;
  std::vector<int> pending;  // ascending, all below resume
};

// The filled slots accepting one offset.
struct acttab_accepted {
  int count = 0;
  uint64_t hash = 0;  // the sum of their pair_hash
};

struct acttab_index {
  // Slots below nAction by lookahead - slot, that is minus the offset accepted.
  acttab_tally acceptAll;
  // Only the offsets of placed rows have filled slots: a few per state.
  std::unordered_map<int, acttab_accepted> accepted;  // by lookahead - slot
  std::unordered_multimap<uint64_t, int> byHash;      // lookahead - slot by hash
  std::vector<int> nextEmpty;  // union-find parent links
  std::vector<uint64_t> filled;  // bit k: slot k holds a pair; two spare words
  std::vector<int> shapeDist;
  std::vector<acttab_shape> shapes;
  std::unordered_multimap<uint64_t, int> shapeByHash;  // index into shapes
  std::vector<int> rowDist;  // the open row's shape while it is looked up

  bool isFilled(int k) const { return filled[size_t(k) >> 6] >> (k & 63) & 1; }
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

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ h >> 33;
}

// The summand of one pair in a sum of hashes; sums do not depend on order.
uint64_t pair_hash(const acttab_pair& pair) {
  return mix(uint64_t(uint32_t(pair.lookahead)) << 32 | uint32_t(pair.action));
}

// Brings the slots below `n` into the counted range (they are all empty).
void cover(acttab* p, int n) {
  for (int s = p->nAction; s < n; s++) p->index->acceptAll.add(-1 - s, 1);
  p->nAction = n;
}

// Writes `pair` into slot k, keeping the indexes up to date; `mine` is what
// the slots accepting the row's offset hold.
void fill(acttab* p, int k, const acttab_pair& pair, acttab_accepted& mine) {
  acttab_index* x = p->index;
  if (k >= p->nAction) cover(p, k + 1);
  acttab_pair& slot = p->aAction[k];
  if (slot.lookahead == pair.lookahead && slot.action == pair.action) return;
  if (slot.lookahead >= 0) {
    // Two pairs of one row on the same lookahead, so on the same slot and
    // offset: the later one wins.
    mine.hash -= pair_hash(slot);
  } else {
    x->acceptAll.add(-1 - k, -1);
    x->acceptAll.add(pair.lookahead - k, 1);
    mine.count++;
  }
  slot = pair;
  mine.hash += pair_hash(pair);
  x->nextEmpty[k] = k + 1;
  x->filled[size_t(k) >> 6] |= uint64_t(1) << (k & 63);
}

// Writes the open row at index i, where all its slots are empty unless two
// of its pairs share a lookahead; files its offset under its new hash.
void place(acttab* p, int i) {
  acttab_index* x = p->index;
  const int d = p->mnLookahead - i;
  acttab_accepted& mine = x->accepted[d];
  if (mine.count > 0) {
    // Every index was ruled out, and the fallback's offset was taken.
    auto [from, to] = x->byHash.equal_range(mine.hash);
    for (auto it = from; it != to; ++it) {
      if (it->second == d) {
        x->byHash.erase(it);
        break;
      }
    }
  }
  for (int j = 0; j < p->nLookahead; j++) {
    const acttab_pair& r = p->aLookahead[j];
    fill(p, r.lookahead - p->mnLookahead + i, r, mine);
  }
  x->byHash.emplace(mine.hash, d);
}

// The highest slot holding (mnLookahead, mnAction) from which the open row
// matches exactly, with no foreign entry in its window; -1 if none.
int find_reuse(acttab* p) {
  acttab_index* x = p->index;
  uint64_t h = 0;
  for (int j = 0; j < p->nLookahead; j++) h += pair_hash(p->aLookahead[j]);
  int best = -1;
  auto [from, to] = x->byHash.equal_range(h);
  for (auto it = from; it != to; ++it) {
    const int slot = p->mnLookahead - it->second;  // where mnLookahead sits
    if (slot <= best || slot < 0 || slot >= p->nAction) continue;
    if (x->accepted.find(it->second)->second.count != p->nLookahead) continue;
    bool same = true;
    for (int j = 0; j < p->nLookahead && same; j++) {
      const acttab_pair& r = p->aLookahead[j];
      const acttab_pair& a = p->aAction[r.lookahead - p->mnLookahead + slot];
      same = a.lookahead == r.lookahead && a.action == r.action;
    }
    const acttab_pair& first = p->aAction[slot];
    if (same && first.lookahead == p->mnLookahead && first.action == p->mnAction) best = slot;
  }
  return best;
}

// The shape of the open row (note [row shapes]), entered when new.
acttab_shape& shape_of(acttab* p) {
  acttab_index* x = p->index;
  std::vector<int>& d = x->rowDist;
  d.clear();
  bool ascending = true;
  for (int j = 0; j < p->nLookahead; j++) {
    int v = p->aLookahead[j].lookahead - p->mnLookahead;
    if (!d.empty() && v <= d.back()) ascending = false;
    d.push_back(v);
  }
  if (!ascending) {
    std::sort(d.begin(), d.end());
    d.erase(std::unique(d.begin(), d.end()), d.end());
  }
  uint64_t h = d.size();
  for (int v : d) h = mix(h + uint64_t(v));
  auto [from, to] = x->shapeByHash.equal_range(h);
  for (auto it = from; it != to; ++it) {
    acttab_shape& s = x->shapes[it->second];
    if (s.len == (int)d.size() && std::equal(d.begin(), d.end(), x->shapeDist.begin() + s.at))
      return s;
  }
  x->shapeByHash.emplace(h, (int)x->shapes.size());
  x->shapes.push_back(acttab_shape{(int)x->shapeDist.size(), (int)d.size(), 0, {}});
  x->shapeDist.insert(x->shapeDist.end(), d.begin(), d.end());
  return x->shapes.back();
}

// The lowest index at which the open row lands on empty slots only and no
// slot below nAction, empty or not, would be accepted by its offset.
int find_first_fit(acttab* p) {
  acttab_index* x = p->index;
  acttab_shape& shape = shape_of(p);
  const int* dist = x->shapeDist.data() + shape.at;
  const int nDist = shape.len;
  const int limit = p->nActionAlloc - p->mxLookahead;
  auto refused = [&](int c) { return x->acceptAll.get(p->mnLookahead - c) != 0; };

  // The pending candidates first; one found on a filled slot leaves the list.
  std::vector<int>& pending = shape.pending;
  size_t kept = 0;
  int found = -1;
  for (size_t i = 0; i < pending.size(); i++) {
    const int c = pending[i];
    // The test for foreign entries first: one look, where the slots take one
    // each. A refused candidate stays without its slots looked at.
    if (found >= 0 || c >= limit || refused(c)) {
      pending[kept++] = c;
      continue;
    }
    bool free = true;
    for (int j = 0; j < nDist && free; j++) free = !x->isFilled(c + dist[j]);
    if (free) found = c;  // filled below, so it leaves the list
  }
  pending.resize(kept);
  if (found >= 0 || shape.resume >= limit) return found >= 0 ? found : limit;

  // Blocks of 64 candidates, from the first empty slot at or above resume.
  const int* end = dist + nDist;
  for (int block = x->findEmpty(shape.resume) & ~63; block < limit; block += 64) {
    // Bit i: index block + i puts some pair of the row on a filled slot.
    const uint64_t* bits = x->filled.data() + (size_t(block) >> 6);
    uint64_t busy = 0;
    for (const int* d = dist; ~busy && d != end; d++) {
      const uint64_t* at = bits + (*d >> 6);
      const unsigned b = *d & 63;
      busy |= at[0] >> b | (at[1] << 1) << (63 - b);
    }
    if (!~busy) continue;
    uint64_t fits = ~busy;
    if (block < shape.resume) fits &= ~uint64_t(0) << (shape.resume - block);
    if (limit - block < 64) fits &= (uint64_t(1) << (limit - block)) - 1;
    for (; fits; fits &= fits - 1) {
      const int c = block + __builtin_ctzll(fits);
      if (!refused(c)) {
        shape.resume = c + 1;
        return c;
      }
      pending.push_back(c);
    }
  }
  shape.resume = limit;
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

void acttab_growrow(acttab* p) {
  p->nLookaheadAlloc += 25;
  p->aLookahead = static_cast<acttab_pair*>(
      grow(p->aLookahead, sizeof(acttab_pair) * p->nLookaheadAlloc));
}

void acttab_action(acttab* p, int lookahead, int action) {
  if (p->nLookahead >= p->nLookaheadAlloc) acttab_growrow(p);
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
  p->aLookahead[p->nLookahead] = acttab_pair{lookahead, action};
  p->nLookahead++;
}

int acttab_insert(acttab* p) {
  acttab_index* x = p->index;
  if (p->nAction + p->mxLookahead + 1 >= p->nActionAlloc) {
    int old = p->nActionAlloc;
    p->nActionAlloc = p->nAction + p->mxLookahead + 1 + p->nActionAlloc + 20;
    p->aAction = static_cast<acttab_pair*>(
        grow(p->aAction, sizeof(acttab_pair) * p->nActionAlloc));
    for (int i = old; i < p->nActionAlloc; i++) p->aAction[i] = acttab_pair{};
    // One more link than slots, so "no empty slot below the end" has a root.
    std::vector<int>& next = x->nextEmpty;
    if (!next.empty()) next.pop_back();
    for (int i = old; i <= p->nActionAlloc; i++) next.push_back(i);
    x->filled.resize(size_t(p->nActionAlloc) / 64 + 2, 0);
  }

  int i = find_reuse(p);
  if (i < 0) {
    i = find_first_fit(p);
    place(p, i);
  }
  p->nLookahead = 0;
  return i - p->mnLookahead;
}

}  // namespace vesk
