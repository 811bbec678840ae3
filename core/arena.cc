// The run's arena: zero-filled memory handed out in large chunks of the
// region and kept until the next run starts; chunk lists that can be handed
// back whole.
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/model.h"

namespace vesk {

namespace {
constexpr unsigned long kChunk = 1 << 20;
constexpr unsigned long kAlign = 16;

struct Arena {
  char* next = nullptr;
  unsigned long left = 0;
  std::vector<std::pair<void*, unsigned long>> taken;  // every range, for Arena_reset
  std::vector<std::pair<void (*)(void*), void*>> drops;  // arena_on_reset, in call order
};

// Made on first use, like the region, so that memory may be asked for during
// static initialisation; never destroyed.
Arena& the_arena() {
  static Arena* a = new Arena();
  return *a;
}

void* take(unsigned long bytes) {
  void* p = region_take(bytes);
  if (p) the_arena().taken.push_back({p, bytes});
  return p;
}
}  // namespace

void* arena_alloc(unsigned long bytes) {
  Arena& arena = the_arena();
  bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (bytes == 0) bytes = kAlign;
  if (bytes > arena.left) {
    // Big requests get a chunk of their own so the current one is not wasted.
    if (bytes > kChunk / 4) return take(bytes);
    char* p = static_cast<char*>(take(kChunk));
    if (!p) return nullptr;
    arena.next = p;
    arena.left = kChunk;
  }
  char* p = arena.next;
  arena.next += bytes;
  arena.left -= bytes;
  return p;
}

void arena_on_reset(void (*drop)(void*), void* p) { the_arena().drops.push_back({drop, p}); }

void Arena_reset() {
  Arena& arena = the_arena();
  // The records made last go first: they may refer to earlier ones.
  while (!arena.drops.empty()) {
    auto [drop, p] = arena.drops.back();
    arena.drops.pop_back();
    drop(p);
  }
  for (auto [p, bytes] : arena.taken) region_give(p, bytes);
  arena.taken.clear();
  arena.next = nullptr;
  arena.left = 0;
}

// note [chunk lists]
// Records that die together (the propagation links, the follow sets) come
// from chunk lists instead of the arena, so that their memory can go back to
// the system the moment the last reader is done, before the records made
// later (the reduce actions, the packer's arrays) raise the process's peak.
// Chunks are pages of the region rather than blocks of the C library's heap:
// memory given back to the heap would stay resident and serve only requests
// that fit its holes, while a chunk given back to the region leaves resident
// memory at once. Its pages are zero and become resident one by one as
// records are written, so a small grammar costs only the pages it fills (the
// callers fill every record they take; nothing is cleared here). Each chunk
// starts with the link to the list's previous chunk and its own size; a
// request too big to share a chunk gets one of its own.
namespace {
constexpr unsigned long kListChunk = 64 << 10;
constexpr unsigned long kListHead = 2 * sizeof(void*);  // link and size
// Every record of the model needs only pointer alignment.
constexpr unsigned long kListAlign = alignof(void*);

struct ChunkHead {
  void* older;
  unsigned long size;
};

char* new_chunk(ChunkList* cl, unsigned long bytes) {
  unsigned long size = kListHead + bytes;
  void* p = region_take(size);
  if (!p) return nullptr;
  auto* head = static_cast<ChunkHead*>(p);
  head->older = cl->chunks;
  head->size = size;
  cl->chunks = p;
  return static_cast<char*>(p) + kListHead;
}
}  // namespace

void* ChunkList_alloc(ChunkList* cl, unsigned long bytes) {
  bytes = (bytes + kListAlign - 1) & ~(kListAlign - 1);
  if (bytes == 0) bytes = kListAlign;
  if (bytes > cl->left) {
    if (bytes > kListChunk / 4) return new_chunk(cl, bytes);
    char* p = new_chunk(cl, kListChunk - kListHead);
    if (!p) return nullptr;
    cl->next = p;
    cl->left = kListChunk - kListHead;
  }
  char* p = cl->next;
  cl->next += bytes;
  cl->left -= bytes;
  return p;
}

void ChunkList_release(ChunkList* cl) {
  while (cl->chunks) {
    auto* head = static_cast<ChunkHead*>(cl->chunks);
    cl->chunks = head->older;
    region_give(head, head->size);
  }
  cl->next = nullptr;
  cl->left = 0;
}

void* StateBlocks_alloc(StateBlocks* sb, int state, unsigned long bytes) {
  constexpr size_t kBlockBytes = 60 << 10;
  // A state's records stay in one block, so a block ends at a state's end.
  bool newState = sb->blocks.empty() || sb->blocks.back().endState <= state;
  if (sb->blocks.empty() || (newState && sb->used + bytes > kBlockBytes)) {
    sb->blocks.push_back({});
    sb->used = 0;
  }
  sb->blocks.back().endState = state + 1;
  sb->used += bytes;
  return ChunkList_alloc(&sb->blocks.back().memory, bytes);
}

int StateBlocks_releaseBefore(StateBlocks* sb, int state) {
  for (; sb->done < sb->blocks.size() && sb->blocks[sb->done].endState <= state; sb->done++)
    ChunkList_release(&sb->blocks[sb->done].memory);
  return sb->done == 0 ? 0 : sb->blocks[sb->done - 1].endState;
}

void StateBlocks_releaseAll(StateBlocks* sb) {
  for (StateBlocks::Block& b : sb->blocks) ChunkList_release(&b.memory);
  *sb = {};
}

}  // namespace vesk
