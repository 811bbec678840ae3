// Storage of the first and follow sets: the follow sets' words in chunk
// lists of their own, so that they can be handed back once read for the last
// time, with free lists of returned ones; the unions of follow sets.
#include "analysis/lookahead_set.h"

#include <cstring>
#include <new>
#include <vector>

namespace vesk {

// note [follow sets by their words]
// Where terminals are few, a follow set is a bit set of one word per 64
// terminals, and a union is a few word operations. Where they are many
// (over denseWords words, a thousand terminals), a follow set still holds
// a few of them (on grammars of thousands of terminals, six or seven, in
// three words of a hundred or more), and sets of every terminal would be
// most of the run's memory, growing with the square of the grammar. Such a
// set keeps only the words that hold a terminal, each with its index, in
// ascending order, in an array of room for a power of two of them; the
// set's record stays where it is, so that the items that share a set (note
// [shared follow sets] in follow.cc) keep sharing it when its array moves
// to a larger one. A union merges the two lists: it costs the words
// present, not the words of every terminal. A list that would take more
// room than the bit set (over half its words) becomes the bit set, so that
// a set of most terminals costs no more than before. Once the sets are final, only
// those of the complete items are read again, each once, by FindActions:
// they are copied, exactly as long as they are, into blocks of consecutive
// states that FindActions hands back as it passes them, and the rest goes.

namespace {
template <class F>
void each_config(Grammar* g, F f) {
  for (int i = 0; i < g->nState; i++)
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) f(cfp);
}

void* take(SetStore& st, unsigned long bytes) {
  void* p = ChunkList_alloc(&st.memory, bytes);
  if (!p) memory_error();
  return p;
}

SetWord* words_of(const FollowSet* s) {
  return reinterpret_cast<SetWord*>(static_cast<uint64_t*>(s->data));
}

// An array of room for 1 << log words.
SetWord* new_words(SetStore& st, int log) {
  if (void* p = st.freeWords[log]) {
    st.freeWords[log] = *static_cast<void**>(p);
    return static_cast<SetWord*>(p);
  }
  return static_cast<SetWord*>(take(st, sizeof(SetWord) << log));
}

void free_words(SetStore& st, SetWord* w, uint32_t cap) {
  if (!w) return;
  int log = __builtin_ctz(cap);
  *reinterpret_cast<void**>(w) = st.freeWords[log];
  st.freeWords[log] = w;
}

// Gives s room for `need` words, keeping those it has.
void make_room(SetStore& st, FollowSet* s, uint32_t need) {
  if (need <= s->cap) return;
  int log = 0;
  while ((uint32_t(1) << log) < need) log++;
  SetWord* w = new_words(st, log);
  if (s->n) memcpy(w, words_of(s), sizeof(SetWord) * s->n);
  free_words(st, words_of(s), s->cap);
  s->data = reinterpret_cast<uint64_t*>(w);
  s->cap = uint32_t(1) << log;
}

// A bit set of st.words words, cleared.
uint64_t* new_bits(SetStore& st) {
  uint64_t* bits = static_cast<uint64_t*>(st.freeBits);
  if (bits)
    st.freeBits = *reinterpret_cast<void**>(bits);
  else
    bits = static_cast<uint64_t*>(take(st, sizeof(uint64_t) * st.words));
  memset(bits, 0, sizeof(uint64_t) * st.words);
  return bits;
}

// Turns the list s into the bit set of the same terminals.
void to_bits(SetStore& st, FollowSet* s) {
  uint64_t* bits = new_bits(st);
  const SetWord* w = words_of(s);
  for (uint32_t k = 0; k < s->n; k++) bits[w[k].at] = w[k].bits;
  free_words(st, words_of(s), s->cap);
  s->data = bits;
  s->n = uint32_t(st.words);
  s->cap = 0;
  s->asBits = 1;
}

// Adds the m words of `src`, by ascending index, to the list d; true when d
// grew. A list that would take more room than the bit set becomes one.
bool merge(SetStore& st, FollowSet* d, const SetWord* src, uint32_t m) {
  // What the union holds: how many words, and whether any bit is new.
  const SetWord* dw = words_of(d);
  uint32_t i = 0, j = 0, out = 0;
  bool grew = false;
  while (i < d->n && j < m) {
    if (dw[i].at < src[j].at) {
      i++;
    } else if (dw[i].at > src[j].at) {
      j++;
      grew = true;
    } else {
      grew |= (src[j].bits & ~dw[i].bits) != 0;
      i++;
      j++;
    }
    out++;
  }
  if (j < m) grew = true;
  out += (d->n - i) + (m - j);
  if (!grew) return false;
  if (2 * uint64_t(out) > uint64_t(st.words)) {
    to_bits(st, d);
    for (uint32_t k = 0; k < m; k++) d->data[src[k].at] |= src[k].bits;
    return true;
  }
  make_room(st, d, out);
  // From the back, so that d's words move at most once and in place.
  SetWord* w = words_of(d);
  i = d->n;
  j = m;
  for (uint32_t k = out; j > 0;) {
    if (i > 0 && w[i - 1].at > src[j - 1].at) {
      w[--k] = w[--i];
    } else if (i > 0 && w[i - 1].at == src[j - 1].at) {
      --i;
      w[--k] = SetWord{w[i].bits | src[--j].bits, w[i].at};
    } else {
      w[--k] = src[--j];
    }
  }
  d->n = out;
  return true;
}
}  // namespace

void LookaheadSet_size(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  st.words = g->nTerminal > 0 ? (g->nTerminal + 63) / 64 : 1;
}

Set LookaheadSet_newLasting(Grammar* g) {
  Set s = static_cast<Set>(arena_alloc(sizeof(uint64_t) * Analysis_of(g).sets.words));
  if (!s) memory_error();
  return s;
}

FollowSet* FollowSet_new(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  void* p = st.freeSets;
  if (p)
    st.freeSets = *static_cast<void**>(p);
  else
    p = take(st, sizeof(FollowSet) < sizeof(void*) ? sizeof(void*) : sizeof(FollowSet));
  FollowSet* s = new (p) FollowSet();
  if (st.words <= st.denseWords) {
    s->data = new_bits(st);
    s->n = uint32_t(st.words);
    s->asBits = 1;
  }
  return s;
}

void FollowSet_free(Grammar* g, FollowSet* s) {
  if (!s) return;
  SetStore& st = Analysis_of(g).sets;
  if (s->asBits) {
    *reinterpret_cast<void**>(static_cast<uint64_t*>(s->data)) = st.freeBits;
    st.freeBits = static_cast<uint64_t*>(s->data);
  } else {
    free_words(st, words_of(s), s->cap);
  }
  *reinterpret_cast<void**>(s) = st.freeSets;
  st.freeSets = s;
}

void FollowSet_insert(Grammar* g, FollowSet* s, SetWord w) { merge(Analysis_of(g).sets, s, &w, 1); }


void FollowSet_listFirstSets(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  st.firstWords.clear();
  st.firstAt.assign(1, 0);
  if (st.words <= st.denseWords) return;  // the bit sets are read as they are
  for (int i = g->nTerminal; i < g->nSymbol; i++) {
    const uint64_t* first = g->symbols[i]->firstSet;
    for (int w = 0; first && w < st.words; w++)
      if (first[w]) st.firstWords.push_back(SetWord{first[w], uint64_t(w)});
    st.firstAt.push_back(uint32_t(st.firstWords.size()));
  }
}

void FollowSet_mergeFirst(Grammar* g, FollowSet* s, const Symbol* sp) {
  SetStore& st = Analysis_of(g).sets;
  const uint32_t from = st.firstAt[sp->index - g->nTerminal], to = st.firstAt[sp->index - g->nTerminal + 1];
  if (from < to) merge(st, s, st.firstWords.data() + from, to - from);
}

bool FollowSet_merge(Grammar* g, FollowSet* dst, const FollowSet* src) {
  SetStore& st = Analysis_of(g).sets;
  if (dst->asBits && !src->asBits) {
    uint64_t grew = 0;
    const SetWord* w = words_of(src);
    for (uint32_t k = 0; k < src->n; k++) {
      grew |= w[k].bits & ~dst->data[w[k].at];
      dst->data[w[k].at] |= w[k].bits;
    }
    return grew != 0;
  }
  if (src->asBits) {
    to_bits(st, dst);
    return LookaheadSet_union(dst->data, src->data, st.words);
  }
  return src->n && merge(st, dst, words_of(src), src->n);
}

const Config* LookaheadSet_soleReduce(Grammar* g, const State* stp) {
  const Config* only = nullptr;
  for (const Config* cfp = stp->cfp; cfp; cfp = cfp->next) {
    if (cfp->dot != cfp->rp->nrhs) continue;
    if (only) return nullptr;
    only = cfp;
  }
  if (!only || only->rp->lhsStart || !only->fws) return nullptr;
  ActionScratch& ax = Analysis_of(g).actions;
  if (ax.shiftMark.size() < (size_t)g->nSymbol) ax.shiftMark.resize(g->nSymbol, 0);
  if (++ax.shiftStamp == 0) {
    ax.shiftMark.assign(ax.shiftMark.size(), 0);
    ax.shiftStamp = 1;
  }
  for (int k = 0; k < stp->nShifts; k++) {
    const Symbol* sp = stp->shifts[k].sp;
    const int n = sp->type == COMPOUND ? sp->nSubsym : 1;
    for (int m = 0; m < n; m++) {
      const Symbol* one = sp->type == COMPOUND ? sp->subsym[m] : sp;
      if (one == g->wildcard) return nullptr;
      ax.shiftMark[one->index] = ax.shiftStamp;
    }
  }
  return only;
}

void LookaheadSet_keepComplete(Grammar* g) {
  SetStore& st = Analysis_of(g).sets;
  StateBlocks_releaseAll(&st.kept);
  std::vector<SetWord> trimmed;
  for (int i = 0; i < g->nState; i++) {
    // note [kept sets trimmed]
    // When FindActions will read only some terminals of a state's one
    // complete item, only those are kept (SetStore.trimKept): on a
    // nonterminal of n alternatives each followed by any of them, the
    // copies of whole sets were most of the run's memory.
    const Config* only = st.trimKept ? LookaheadSet_soleReduce(g, g->sorted[i]) : nullptr;
    if (only) {
      trimmed.clear();
      LookaheadSet_eachNeeded(g, only->fws, [&](int e) {
        const uint64_t at = uint64_t(e >> 6), bit = uint64_t(1) << (e & 63);
        if (!trimmed.empty() && trimmed.back().at == at)
          trimmed.back().bits |= bit;
        else
          trimmed.push_back(SetWord{bit, at});
      });
    }
    for (Config* cfp = g->sorted[i]->cfp; cfp; cfp = cfp->next) {
      if (cfp->dot < cfp->rp->nrhs || !cfp->fws) {
        cfp->fws = nullptr;
        continue;
      }
      // The record, then its data: n words of a bit set, or n SetWords.
      const FollowSet* from = cfp->fws;
      const bool asBits = cfp != only && from->asBits;
      const uint32_t n = cfp == only ? uint32_t(trimmed.size()) : from->n;
      const void* data = cfp == only ? static_cast<const void*>(trimmed.data())
                                     : static_cast<const void*>(static_cast<uint64_t*>(from->data));
      static_assert(sizeof(FollowSet) <= 16 && alignof(SetWord) <= 16);
      const size_t bytes = (asBits ? sizeof(uint64_t) : sizeof(SetWord)) * n;
      void* p = StateBlocks_alloc(&st.kept, i, 16 + bytes);
      if (!p) memory_error();
      FollowSet* s = new (p) FollowSet();
      s->data = reinterpret_cast<uint64_t*>(static_cast<char*>(p) + 16);
      s->n = n;
      s->cap = asBits ? 0 : n;
      s->asBits = asBits;
      if (bytes) memcpy(static_cast<uint64_t*>(s->data), data, bytes);
      cfp->fws = s;
    }
  }
  st.freeSets = st.freeBits = nullptr;
  for (void*& f : st.freeWords) f = nullptr;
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
  st.freeSets = st.freeBits = nullptr;
  for (void*& f : st.freeWords) f = nullptr;
  ChunkList_release(&st.memory);
  StateBlocks_releaseAll(&st.kept);
}

}  // namespace vesk
