// The analysis's working records of one run: what its stages keep between
// calls and hand on to each other, in one record reached from the Grammar.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model.h"

namespace vesk {

/// The state being gathered (Configlist_*): all its configurations
/// (through next) and its basis (through bp); the *end pointers are null
/// while a list is closed. Items at the start of a rule come in whole
/// groups, all the rules of one nonterminal (note [closure groups] in
/// states.cc), so the closure asks only whether a nonterminal's group is in
/// the state yet: `repOf` holds its representative while `repStamp` equals
/// `stamp`, which each new state moves on.
struct ConfigWorkspace {
  Ref<Config> current = nullptr;
  Ref<Config>* currentend = nullptr;
  Ref<Config> basis = nullptr;
  Ref<Config>* basisend = nullptr;
  std::vector<Config*> repOf;
  std::vector<unsigned> repStamp;
  unsigned stamp = 0;
};

/// A state being expanded by buildshifts (note [construction order]).
struct StateFrame {
  State* stp = nullptr;
  size_t begin = 0;      // first entry of this frame's groups in `pending`
  size_t pos = 0;        // first entry of the next group to request
  Symbol* sym = nullptr; // symbol of the group whose new successor is being built
};

/// One successor group of the state being laid out.
struct SuccessorGroup {
  Symbol* sym = nullptr;
  size_t count = 0;
  size_t fill = 0;
};

/// The state builder's work lists: the frames of the states being expanded
/// and their successor groups, and the scratch of laying out one state's
/// groups and of compacting it.
struct StateBuilder {
  std::vector<Config*> pending;
  // Parallel to `pending`: the item a successor's basis item links back to.
  std::vector<Config*> pendingFrom;
  std::vector<StateFrame> frames;
  std::vector<SuccessorGroup> groups;
  // The group of each plain symbol, valid while its stamp equals `stamp`.
  std::vector<int> groupOfSymbol;
  std::vector<unsigned> stampOfSymbol;
  unsigned stamp = 0;
  std::vector<Config*> movable;
  std::vector<int> groupOfMovable;
  // The representative of each nonterminal's closure group in the state
  // being compacted (every group has one, so nothing stale is read).
  std::vector<Config*> repOfSymbol;
};

struct FollowSet;
struct SetWord;

/// The length of the first sets and the storage of the follow sets
/// (lookahead_set.h).
struct SetStore {
  int words = 1;
  // Follow sets are bit sets while words <= denseWords (FollowSet.asBits),
  // else lists of their words.
  int denseWords = 16;
  // The kept sets of states with one reduce hold only what FindActions
  // reads when it chooses the defaults as it goes and no ActionRowSink reads
  // the rows (note [kept sets trimmed] in lookahead_set.cc): RunAnalysis
  // says so.
  bool trimKept = false;
  // Returned follow sets and word arrays (by the log of their room), each
  // linked through its first eight bytes.
  void* freeSets = nullptr;
  void* freeBits = nullptr;
  void* freeWords[32] = {};
  ChunkList memory;
  // The words of each nonterminal's first set (FollowSet_listFirstSets):
  // those of the nonterminal of index i from firstAt[i - nTerminal].
  std::vector<SetWord> firstWords;
  std::vector<uint32_t> firstAt;
  // The kept sets of complete configurations, in blocks of consecutive
  // states, so that FindActions, which reads them in state order, can hand
  // each block back as soon as it is past its states.
  StateBlocks kept;
};

/// Scratch of FindActions and Action_sort.
struct ActionScratch {
  // Action_sort's buckets: empty and with clear bits between calls.
  std::vector<Ref<Action>> bucket;  // by lookahead index
  std::vector<uint64_t> used;       // bit ix: bucket[ix] holds an action
  // The terminals the state being made shifts: those whose mark equals
  // shiftStamp (note [reduces that a default replaces] in actions.cc).
  std::vector<unsigned> shiftMark;
  unsigned shiftStamp = 0;
};

/// Scratch of the default choice and the unit-chain walk (compress.cc).
struct CompressScratch {
  // Per-rule counts of the default choice, by rule position; zero between
  // states.
  std::vector<int> reduceCount;
  // Per-rule marks of the unit chain walk, valid while equal to chainStamp.
  std::vector<unsigned> chainMark;
  unsigned chainStamp = 0;
  // The state's first action on each nonterminal, valid while its mark
  // equals firstOnStamp.
  std::vector<Action*> firstOn;
  std::vector<unsigned> firstOnMark;
  unsigned firstOnStamp = 0;
};

/// Everything the stages keep outside the model's records. Two parts carry
/// data from stage to stage: the successor arrays (FindStates to
/// FindActions) and the sets' store (FindFirstSets to FindActions); the
/// others are scratch kept so that their storage is reused. RunAnalysis
/// starts each analysis with a new one; it lives in the run's arena and
/// hands its memory back when the arena is reset.
struct AnalysisContext {
  ConfigWorkspace configs;
  StateBuilder builder;
  ChunkList transitions;  // the successor arrays (note [successors before actions])
  SetStore sets;
  ActionScratch actions;
  CompressScratch compress;

  AnalysisContext() = default;
  AnalysisContext(const AnalysisContext&) = delete;
  AnalysisContext& operator=(const AnalysisContext&) = delete;
  ~AnalysisContext();
};

/// A new context from the run's arena, handed back when the arena is reset.
AnalysisContext* Analysis_new();
/// The grammar's analysis context, made on first use.
inline AnalysisContext& Analysis_of(Grammar* g) {
  if (!g->analysis) g->analysis = Analysis_new();
  return *g->analysis;
}

}  // namespace vesk
