// Checks the memory region of the WebAssembly build, where it is made from
// the heap: memory given back and taken again is zero, and is reused.
#include <cstdio>
#include <cstring>

#include "core/model.h"
#include "core/ref.h"

using namespace vesk;

namespace {
int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    printf("FAIL: %s\n", what);
    failures++;
  }
}
}  // namespace

int main() {
  // Refs reach records from the arena and the region's own blocks.
  Config* c = arena_new<Config>();
  Rule* r = arena_new<Rule>();
  c->rp = r;
  check(static_cast<Rule*>(c->rp) == r, "a Ref gives back the record it was made from");

  // Many more rounds than fit in the memory at once: a range given back is
  // reused, and it is zero again each time it is taken.
  const size_t bytes = size_t(1) << 20;
  for (int round = 0; round < 4000; round++) {
    char* p = static_cast<char*>(region_take(bytes));
    if (!p) {
      check(false, "region_take serves every round");
      break;
    }
    bool zero = true;
    for (size_t i = 0; i < bytes; i += 4096) zero = zero && p[i] == 0 && p[i + 4095] == 0;
    if (!zero) {
      check(false, "a range taken again is zero");
      break;
    }
    memset(p, 0xff, bytes);
    size_t used = region_in_use();
    region_give(p, bytes);
    check(region_in_use() == used - bytes, "giving back lowers the bytes in use");
  }

  // Sizes are whole pages, and blocks of other sizes are zero too.
  for (size_t n : {size_t(1), size_t(4095), size_t(4097), size_t(3) << 20}) {
    size_t before = region_in_use();
    unsigned char* p = static_cast<unsigned char*>(region_take(n));
    check(p && region_in_use() - before == (n + 4095) / 4096 * 4096, "a request is rounded to whole pages");
    bool zero = true;
    for (size_t i = 0; p && i < n; i++) zero = zero && p[i] == 0;
    check(zero, "a block of any size is zero");
    if (p) memset(p, 0xab, n);
    region_give(p, n);
  }
  printf(failures ? "region check: %d failures\n" : "region check: passed\n", failures);
  return failures ? 1 : 0;
}
