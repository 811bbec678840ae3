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
// - The foreign-entry test of first fit at index i asks whether some slot
//   below nAction accepts the offset o = i - mnLookahead: a filled slot
//   does exactly when a row was placed with offset o, and an empty one when
//   it is slot o - 1. A bit set of the offsets taken by filled slots answers
//   the first, the bit set of filled slots the second; one look each.
// - Reuse: a row can be reused at offset o exactly when the filled slots
//   accepting o are its own pairs, no more and no fewer (its pairs all match
//   there, and their number is the count of accepting slots). Only offsets
//   that rows were placed at have filled slots; each keeps that count and
//   the sum of a hash of those slots' pairs, and the offsets are filed by
//   the sum. The row's own sum names the few offsets worth the literal test
//   (two offsets can hold the same pairs when a row gave a lookahead twice),
//   and the highest one that passes is the one the downward scan meets first.
//   A row that gives a lookahead twice is never reused: it has more pairs
//   than slots, so as many accepting slots as pairs means a foreign entry
//   among them, which a lookup in its state would take for its own (the
//   sums differ, so the hash finds no such offset).
// - First fit: a bit set of the filled slots, with a bit per word of it
//   that says whether the word has an empty slot, tells where the search
//   starts (full words passed 64 at a time), and tests 64 candidate indexes
//   at once: a candidate is out when any of its row's slots is filled, and
//   OR-ing the row's slots, each shifted by its distance from the row's
//   smallest lookahead, rules out a whole block of candidates after a few
//   pairs where the table is dense. See note [row shapes] for what one
//   search leaves to the next, note [rows of one pair] and note [blocks of
//   blocks].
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
//
// note [rows of one pair]
// A row of one pair is the commonest row (half of them on large grammars:
// states with one shift or one goto besides the default) and the one
// [row shapes] helps least: its candidates are all the empty slots, most
// of them refused by the foreign-entry test, and its pending list, every
// hole of the table, grew with the table and was walked one hole at a time
// (2,400 per search on the synthetic grammar of 128,000 rules, 3,700 on
// `long-rules` of 80,000). All three of its tests are bit sets read at a
// shift: slot i empty (the filled slots), offset i - mnLookahead nobody's
// (the taken offsets, shifted by mnLookahead), and slot i - mnLookahead - 1
// filled or below 0 (the filled slots, shifted by mnLookahead + 1); so a
// search ANDs three words for each 64 candidates, from block to block that
// has an empty slot, and the lowest bit left is the lowest index that
// passes, the one the literal scan finds. A slot at nAction or above never
// decides that last test: index nAction + mnLookahead always passes (slot
// nAction - 1 is filled, and no filled slot accepts offset nAction).
// (Leaping from hole to hole instead, past runs of taken offsets, took
// fewer steps but each one waited on the last: 8 times the time of this
// on `long-rules`.)
//
// note [blocks of blocks]
// A wider shape met for the first time searches from the first empty slot, and
// on large grammars its first fit lies most of the way up the table (85 to
// 93 % of the way on the synthetic grammars of 128,000 rules): one block
// of 64 candidates after another, half of them ruled out by their first
// distance alone because that word of the bit set is full. A second bit
// set, one bit per word ("has an empty slot"), tests 64 blocks at once:
// the 64 slots that one distance d gives a block's candidates lie in the
// word d / 64 above the block's and, unless d is a multiple of 64, the one
// after it, so when both are full the whole block is out. Only the first
// three distances are looked at there: where the table has holes in most
// words (PostgreSQL's rows of hundreds of pairs) more of them bought
// nothing and cost a fifth of the packing.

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

namespace {

// The lowest bit at or above i that is clear in `bits`, where bit w of
// `roomy` says whether word w of `bits` has a clear bit: full words are
// passed 64 at a time. Both sets end in words that are not full.
int next_clear(const std::vector<uint64_t>& bits, const std::vector<uint64_t>& roomy, size_t i) {
  size_t w = i >> 6;
  uint64_t clear = ~bits[w] & (~uint64_t(0) << (i & 63));
  while (!clear) {
    size_t r = ++w >> 6;
    uint64_t any = roomy[r] & (~uint64_t(0) << (w & 63));
    while (!any) any = roomy[++r];
    w = (r << 6) + __builtin_ctzll(any);
    clear = ~bits[w];
  }
  return int((w << 6) + __builtin_ctzll(clear));
}

// Sets bit i of `bits`, and clears its word's bit in `roomy` once full.
void set_bit(std::vector<uint64_t>& bits, std::vector<uint64_t>& roomy, size_t i) {
  uint64_t& word = bits[i >> 6];
  word |= uint64_t(1) << (i & 63);
  if (!~word) roomy[i >> 12] &= ~(uint64_t(1) << (i >> 6 & 63));
}

}  // namespace

struct acttab_index {
  // Only the offsets of placed rows have filled slots: a few per state.
  std::unordered_map<int, acttab_accepted> accepted;  // by lookahead - slot
  std::unordered_multimap<uint64_t, int> byHash;      // lookahead - slot by hash
  std::vector<uint64_t> filled;  // bit k: slot k holds a pair; two spare words
  // Bit w: word w of `filled` has an empty slot; set for every word past
  // the allocation, with two spare words (note [blocks of blocks]).
  std::vector<uint64_t> roomy;
  std::vector<int> shapeDist;
  std::vector<acttab_shape> shapes;
  std::unordered_multimap<uint64_t, int> shapeByHash;  // index into shapes
  std::vector<int> rowDist;  // the open row's shape while it is looked up
  // Bit o + bias: some filled slot accepts offset o (note [rows of one pair]);
  // one spare word.
  std::vector<uint64_t> taken;
  int bias = 0;  // above every lookahead seen

  bool isFilled(int k) const { return filled[size_t(k) >> 6] >> (k & 63) & 1; }
  int findEmpty(int k) const { return next_clear(filled, roomy, size_t(k)); }
  void takeOffset(int o) { taken[size_t(o + bias) >> 6] |= uint64_t(1) << ((o + bias) & 63); }
  bool offsetTaken(int o) const { return taken[size_t(o + bias) >> 6] >> ((o + bias) & 63) & 1; }
  // Whether some slot below nAction would accept offset o: a filled one
  // placed with that offset, or the empty slot o - 1 (lookahead -1).
  bool refused(int o, int nAction) const {
    return offsetTaken(o) || (o >= 1 && o <= nAction && !isFilled(o - 1));
  }
};

namespace {

// How many of a row's distances the test of 64 blocks at once looks at.
constexpr int kBlocksOfBlocks = 3;

// Bits pos to pos + 63 of a bit set, bit 0 first.
uint64_t bits_from(const uint64_t* set, size_t pos) {
  const uint64_t* at = set + (pos >> 6);
  const unsigned b = pos & 63;
  return at[0] >> b | (at[1] << 1) << (63 - b);
}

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

// Writes `pair` into slot k, keeping the indexes up to date; `mine` is what
// the slots accepting the row's offset hold.
void fill(acttab* p, int k, const acttab_pair& pair, acttab_accepted& mine) {
  acttab_index* x = p->index;
  if (k >= p->nAction) p->nAction = k + 1;
  acttab_pair& slot = p->aAction[k];
  if (slot.lookahead == pair.lookahead && slot.action == pair.action) return;
  if (slot.lookahead >= 0) {
    // Two pairs of one row on the same lookahead, so on the same slot and
    // offset: the later one wins.
    mine.hash -= pair_hash(slot);
  } else {
    x->takeOffset(k - pair.lookahead);
    mine.count++;
  }
  slot = pair;
  mine.hash += pair_hash(pair);
  set_bit(x->filled, x->roomy, size_t(k));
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

// The lowest index at which the open row, of one pair, lands on an empty
// slot that no slot below nAction, empty or not, would accept by its offset
// (note [rows of one pair]).
int find_one_pair(acttab* p) {
  acttab_index* x = p->index;
  const int m = p->mnLookahead;
  const int limit = p->nActionAlloc - p->mxLookahead;
  // Every slot from the first empty one at or above c up to the block is
  // filled, so only empty slots need telling apart from there on.
  for (int c = x->findEmpty(0); c < limit; c = x->findEmpty((c | 63) + 1)) {
    const int block = c & ~63;
    // Bit i: slot block + i is empty, and its offset nobody's.
    uint64_t fits = ~x->filled[size_t(block) >> 6] & ~bits_from(x->taken.data(), size_t(block - m + x->bias));
    // Bit i: the slot below the row's lookahead 0 is filled or below 0.
    // (Index nAction + m always passes, so a slot at nAction or above never
    // decides.)
    const int q = block - m - 1;
    if (q >= 0) {
      fits &= bits_from(x->filled.data(), size_t(q));
    } else if (q > -64) {
      fits &= bits_from(x->filled.data(), 0) << -q | ((uint64_t(1) << -q) - 1);
    }
    if (limit - block < 64) fits &= (uint64_t(1) << (limit - block)) - 1;
    if (fits) return block + __builtin_ctzll(fits);
  }
  return limit;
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
  if (p->mnLookahead == p->mxLookahead) return find_one_pair(p);
  acttab_shape& shape = shape_of(p);
  const int* dist = x->shapeDist.data() + shape.at;
  const int nDist = shape.len;
  const int limit = p->nActionAlloc - p->mxLookahead;
  auto refused = [&](int c) { return x->refused(c - p->mnLookahead, p->nAction); };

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
  const int* end = dist + nDist;
  const int* dist2 = dist + std::min(nDist, kBlocksOfBlocks);

  // Blocks of 64 candidates, from the first empty slot at or above resume,
  // taken 64 blocks at a time (note [blocks of blocks]).
  for (int word = x->findEmpty(shape.resume) >> 6; word << 6 < limit; word += 64) {
    // Bit i: every index of block word + i puts some pair on a filled slot,
    // because the one or two words its pairs fall into are full.
    uint64_t out = 0;
    for (const int* d = dist; ~out && d != dist2; d++) {
      const size_t w = size_t(word) + (*d >> 6);
      uint64_t full = ~bits_from(x->roomy.data(), w);
      if (*d & 63) full &= ~bits_from(x->roomy.data(), w + 1);
      out |= full;
    }
    for (uint64_t in = ~out; in; in &= in - 1) {
      const int block = (word + __builtin_ctzll(in)) << 6;
      if (block >= limit) break;
      // Bit i: index block + i puts some pair of the row on a filled slot.
      const uint64_t* bits = x->filled.data() + (size_t(block) >> 6);
      uint64_t busy = 0;
      for (const int* d = dist; ~busy && d != end; d++) busy |= bits_from(bits, *d);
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
    x->filled.resize(size_t(p->nActionAlloc) / 64 + 2, 0);
    x->roomy.resize(x->filled.size() / 64 + 3, ~uint64_t(0));
  }
  if (p->mxLookahead >= x->bias) {
    // Offsets go down to minus the largest lookahead: a new, wider range,
    // with the offsets of the filled slots taken again.
    x->bias = 2 * p->mxLookahead + 64;
    x->taken.clear();
  }
  const size_t words = (size_t(x->bias) + p->nActionAlloc) / 64 + 2;
  if (x->taken.size() < words) {
    const bool rebuild = x->taken.empty();
    x->taken.resize(words, 0);
    if (rebuild) {
      for (int k = 0; k < p->nAction; k++)
        if (p->aAction[k].lookahead >= 0) x->takeOffset(k - p->aAction[k].lookahead);
    }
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
