// The run's arena: zero-filled memory handed out in large chunks and kept
// until the process exits, and the one report of exhausted memory.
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

}  // namespace vesk
