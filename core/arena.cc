// The run's arena: zero-filled memory handed out in large chunks and kept
// until the process exits; chunk lists that can be handed back whole; and the
// one report of exhausted memory.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/model.h"

namespace vesk {

namespace {
constexpr unsigned long kChunk = 1 << 20;
constexpr unsigned long kAlign = 16;

struct Arena {
  std::vector<char*> chunks;  // keeps every chunk reachable until exit
  char* next = nullptr;
  unsigned long left = 0;
};
// Never destroyed: the chunks must stay reachable after static destructors
// have run, when the leak checker of the sanitizer build looks at them.
Arena& arena = *new Arena();
}  // namespace

void memory_error() {
  fprintf(stderr, "Out of memory.  Aborting...\n");
  exit(1);
}

void* arena_alloc(unsigned long bytes) {
  bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
  if (bytes == 0) bytes = kAlign;
  if (bytes > arena.left) {
    // Big requests get a chunk of their own so the current one is not wasted.
    if (bytes > kChunk / 4) {
      char* p = static_cast<char*>(calloc(1, bytes));
      if (p) arena.chunks.push_back(p);
      return p;
    }
    char* p = static_cast<char*>(calloc(1, kChunk));
    if (!p) return nullptr;
    arena.chunks.push_back(p);
    arena.next = p;
    arena.left = kChunk;
  }
  char* p = arena.next;
  arena.next += bytes;
  arena.left -= bytes;
  return p;
}

// note [chunk lists]
// Records that die together (the propagation links, the follow sets) come
// from chunk lists instead of the arena, so that their memory can go back to
// the allocator the moment the last reader is done and the records made
// later (actions, the packer's arrays) reuse it instead of raising the
// process's peak. All chunks are of one modest size, below the size at which
// the C library maps memory of its own, so a chunk given back is one that the
// next list to grow takes again whole. Chunks are not cleared: every caller
// fills what it takes, and clearing would touch (make resident) the whole of
// each chunk at once, however little of it a small grammar uses. Each chunk
// starts with the link to the list's previous chunk; a request too big to
// share a chunk gets one of its own.
namespace {
constexpr unsigned long kListChunk = 32 << 10;
constexpr unsigned long kListHead = kAlign;  // the link, padded to alignment
// Every record of the model needs only pointer alignment.
constexpr unsigned long kListAlign = alignof(void*);

char* new_chunk(ChunkList* cl, unsigned long bytes) {
  char* p = static_cast<char*>(malloc(kListHead + bytes));
  if (!p) return nullptr;
  *reinterpret_cast<void**>(p) = cl->chunks;
  cl->chunks = p;
  return p + kListHead;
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
    void* older = *static_cast<void**>(cl->chunks);
    free(cl->chunks);
    cl->chunks = older;
  }
  cl->next = nullptr;
  cl->left = 0;
}

}  // namespace vesk
