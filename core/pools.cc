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
Config* freeconfigs = nullptr;
Action* freeactions = nullptr;
Plink* freeplinks = nullptr;
ChunkList configMemory;
ChunkList actionMemory;
ChunkList plinkMemory;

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
  return take<Config, 3>(freeconfigs, &configMemory,
                         "Unable to allocate memory for a new configuration.");
}

void deleteconfig(Config* cfp) {
  cfp->next = freeconfigs;
  freeconfigs = cfp;
}

Action* Action_new() {
  return take<Action, 100>(freeactions, &actionMemory,
                           "Unable to allocate memory for a new parser action.");
}

void Action_delete(Action* ap) {
  ap->next = freeactions;
  freeactions = ap;
}

Plink* Plink_new() {
  return take<Plink, 100>(
      freeplinks, &plinkMemory,
      "Unable to allocate memory for a new follow-set propagation link.\n");
}

void Plink_delete(Plink* plp) {
  while (plp) {
    Plink* next = plp->next;
    plp->next = freeplinks;
    freeplinks = plp;
    plp = next;
  }
}

void Plink_releaseAll() {
  freeplinks = nullptr;
  ChunkList_release(&plinkMemory);
}

void Config_releaseAll() {
  freeconfigs = nullptr;
  ChunkList_release(&configMemory);
}

void Pools_reset() {
  freeconfigs = nullptr;
  freeactions = nullptr;
  freeplinks = nullptr;
}

}  // namespace vesk
