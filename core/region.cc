// The run's memory region (note [references] in ref.h): address space
// reserved once, made usable page by page as it fills, with the ranges given
// back kept for reuse. On WebAssembly the region is the heap itself.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ref.h"

#if defined(__SANITIZE_ADDRESS__)
#define VESK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_LEAK_CHECKED 1
#endif
#endif
#ifdef VESK_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

#ifdef __EMSCRIPTEN__
namespace vesk {

char* region_base = nullptr;
size_t region_reserved = 0;

// note [region on WebAssembly]
// Linear memory is the whole address space of a WebAssembly program, and
// mmap there allocates and zeroes the full length at once and ignores the
// address of MAP_FIXED, so a range given back would come back unzeroed. The
// region is therefore the heap: it starts where the heap starts (every block
// the allocator hands out lies above it, and 32-bit offsets of 4 bytes reach
// the end of memory), requests are zeroed blocks of whole pages from the
// allocator, and memory given back is freed, so it is zeroed again when it is
// taken again.
extern "C" unsigned char __heap_base;

namespace {
constexpr size_t kPage = 4096;

struct Region {
  size_t inUse = 0;
  size_t limit = 0;
  void (*exceeded)() = nullptr;
};
Region& the_region() {
  static Region* r = new Region();
  return *r;
}

size_t whole_pages(size_t bytes) { return bytes == 0 ? kPage : (bytes + kPage - 1) / kPage * kPage; }
}  // namespace

void* region_take(size_t bytes) {
  Region& region = the_region();
  if (!region_base) {
    region_base = reinterpret_cast<char*>(&__heap_base);
    region_reserved = SIZE_MAX - reinterpret_cast<uintptr_t>(region_base);
  }
  bytes = whole_pages(bytes);
  if (region.limit && region.inUse + bytes > region.limit && region.exceeded)
    region.exceeded();
  void* p = aligned_alloc(kPage, bytes);
  if (!p) return nullptr;
  memset(p, 0, bytes);
  region.inUse += bytes;
  return p;
}

void region_give(void* p, size_t bytes) {
  if (!p) return;
  the_region().inUse -= whole_pages(bytes);
  free(p);
}

#else
namespace vesk {

char* region_base = nullptr;
size_t region_reserved = 0;

namespace {
// 2^32 offsets of 4 bytes. Smaller reservations are tried when the system
// refuses this much address space (a limit on it, or a tool such as a
// memory checker that manages the address space itself).
constexpr size_t kMaxReserve = sizeof(size_t) >= 8 ? size_t(uint64_t(1) << 34) : size_t(1) << 30;
constexpr size_t kMinReserve = size_t(16) << 20;
// Pages are made readable and writable in steps of this many bytes.
constexpr size_t kCommitStep = size_t(1) << 20;

struct Range {
  size_t at;
  size_t size;
};

struct Region {
  size_t page = 4096;
  size_t top = 0;        // every byte below has been handed out once
  size_t committed = 0;  // every byte below is readable and writable
  size_t inUse = 0;
  size_t limit = 0;
  void (*exceeded)() = nullptr;
  std::vector<Range> given;  // ranges given back, zero and ready for reuse
};
// Made on first use, so that memory can be asked for during static
// initialisation too; never destroyed, since records may be read while
// static destructors run.
Region& the_region() {
  static Region* r = new Region();
  return *r;
}

bool reserve() {
  Region& region = the_region();
  long page = sysconf(_SC_PAGESIZE);
  if (page > 0) region.page = size_t(page);
  for (size_t size = kMaxReserve; size >= kMinReserve; size /= 2) {
    int flags = MAP_PRIVATE | MAP_ANONYMOUS;
#ifdef MAP_NORESERVE
    flags |= MAP_NORESERVE;
#endif
    void* p = mmap(nullptr, size, PROT_NONE, flags, -1, 0);
    if (p == MAP_FAILED) continue;
    region_base = static_cast<char*>(p);
    region_reserved = size;
#ifdef MADV_NOHUGEPAGE
    // Where huge pages are on for every mapping, one touched byte would make
    // two megabytes resident; records are written a page at a time.
    madvise(p, size, MADV_NOHUGEPAGE);
#endif
    // The first page is never handed out: offset 0 is null.
    region.top = region.page;
    region.committed = region.page;
#ifdef VESK_LEAK_CHECKED
    // Records in the region hold the only pointers to some heap blocks.
    __lsan_register_root_region(p, size);
#endif
    return true;
  }
  return false;
}

// `n` rounded up to a multiple of `unit`.
size_t round_up(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// The size of a request in whole pages; at least one.
size_t whole_pages(size_t bytes) {
  size_t page = the_region().page;
  return bytes == 0 ? page : round_up(bytes, page);
}

// Makes the bytes below `end` usable.
bool commit(size_t end) {
  Region& region = the_region();
  if (end <= region.committed) return true;
  size_t to = round_up(end, kCommitStep);
  if (to > region_reserved) to = region_reserved;
  if (mprotect(region_base + region.committed, to - region.committed,
               PROT_READ | PROT_WRITE) != 0)
    return false;
  region.committed = to;
  return true;
}
}  // namespace

void* region_take(size_t bytes) {
  Region& region = the_region();
  if (!region_base && !reserve()) return nullptr;
  bytes = whole_pages(bytes);
  if (region.limit && region.inUse + bytes > region.limit && region.exceeded)
    region.exceeded();
  for (size_t i = 0; i < region.given.size(); i++) {
    Range& r = region.given[i];
    if (r.size < bytes) continue;
    size_t at = r.at;
    r.at += bytes;
    r.size -= bytes;
    if (r.size == 0) {
      r = region.given.back();
      region.given.pop_back();
    }
    region.inUse += bytes;
    return region_base + at;
  }
  if (bytes > region_reserved - region.top || !commit(region.top + bytes)) return nullptr;
  size_t at = region.top;
  region.top += bytes;
  region.inUse += bytes;
  return region_base + at;
}

void region_give(void* p, size_t bytes) {
  Region& region = the_region();
  if (!p) return;
  bytes = whole_pages(bytes);
  region.inUse -= bytes;
  // Fresh zero pages in place of the old ones: the old pages leave the
  // process, the range stays usable.
  void* q = mmap(p, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (q == MAP_FAILED) return;  // kept out of use rather than reused unzeroed
  size_t at = static_cast<size_t>(static_cast<char*>(p) - region_base);
  // Joined with a neighbour where one adjoins, so that ranges do not splinter.
  for (Range& r : region.given) {
    if (r.at + r.size == at) {
      r.size += bytes;
      return;
    }
    if (at + bytes == r.at) {
      r.at = at;
      r.size += bytes;
      return;
    }
  }
  region.given.push_back(Range{at, bytes});
}

#endif

size_t region_in_use() { return the_region().inUse; }

void region_set_limit(size_t bytes, void (*exceeded)()) {
  Region& region = the_region();
  region.limit = bytes;
  region.exceeded = exceeded;
}

void region_outside(const void* p) {
  fprintf(stderr, "vesk: internal error: a reference to %p, a record outside the memory region\n", p);
  abort();
}

}  // namespace vesk
