// Free lists of configurations, actions and propagation links, refilled in
// blocks of 3, 100 and 100 zero-filled records chained in address order. Each
// pool carves its blocks from a chunk list of its own (see note [chunk lists]
// in arena.cc), so that links and configurations can be handed back all at
// once; a block's records are zero-filled as they are constructed.
#include <cstdio>
#include <cstdlib>

#include "core/model.h"
#include "core/support.h"
#include "core/tables.h"

namespace vesk {

namespace {
// The three pools: their free lists and the chunks their blocks come from.
struct Pools {
  Config* freeconfigs = nullptr;
  Action* freeactions = nullptr;
  Plink* freeplinks = nullptr;
  ChunkList configMemory;
  ChunkList actionMemory;
  ChunkList plinkMemory;
};
Pools pools;

// Takes the head of a free list, first refilling an empty list with a block
// of `n` records from `memory`; on failure prints `message` and ends the run.
template <class T, int n>
T* take(T*& freelist, ChunkList* memory, const char* message) {
  if (!freelist) {
    T* block = static_cast<T*>(ChunkList_alloc(memory, sizeof(T) * n));
    if (!block) out_of_memory(message);
    for (int i = 0; i < n; i++) {
      new (&block[i]) T();
      block[i].next = i + 1 < n ? &block[i + 1] : nullptr;
    }
    freelist = block;
  }
  T* p = freelist;
  freelist = p->next;
  return p;
}
}  // namespace

Config* newconfig() {
  return take<Config, 3>(pools.freeconfigs, &pools.configMemory,
                         "Unable to allocate memory for a new configuration.");
}

void deleteconfig(Config* cfp) {
  cfp->next = pools.freeconfigs;
  pools.freeconfigs = cfp;
}

Action* Action_new() {
  return take<Action, 100>(pools.freeactions, &pools.actionMemory,
                           "Unable to allocate memory for a new parser action.");
}

void Action_delete(Action* ap) {
  ap->next = pools.freeactions;
  pools.freeactions = ap;
}

Plink* Plink_new() {
  return take<Plink, 100>(
      pools.freeplinks, &pools.plinkMemory,
      "Unable to allocate memory for a new follow-set propagation link.\n");
}

void Plink_delete(Plink* plp) {
  while (plp) {
    Plink* next = plp->next;
    plp->next = pools.freeplinks;
    pools.freeplinks = plp;
    plp = next;
  }
}

void Plink_releaseAll() {
  pools.freeplinks = nullptr;
  ChunkList_release(&pools.plinkMemory);
}

void Config_releaseAll() {
  pools.freeconfigs = nullptr;
  ChunkList_release(&pools.configMemory);
}

void Pools_reset() {
  ChunkList_release(&pools.configMemory);
  ChunkList_release(&pools.actionMemory);
  ChunkList_release(&pools.plinkMemory);
  pools = {};
}

}  // namespace vesk
