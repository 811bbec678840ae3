// Terminal sets: byte arrays of one process-wide length.
#include <cstdlib>

#include "core/support.h"

namespace vesk {

// Sets are byte arrays, one byte per element, all sized by one shared length, so SetSize must run
// before any SetNew.
int size = 0;

// The extra byte makes n itself a valid element.
void SetSize(int n) { size = n + 1; }

Set SetNew() {
  Set s = static_cast<Set>(calloc(size > 0 ? size : 1, 1));
  if (!s) memory_error();
  return s;
}

void SetFree(Set s) { free(s); }

int SetAdd(Set s, int e) {
  int rv = s[e];
  s[e] = 1;
  return !rv;
}

int SetUnion(Set s1, Set s2) {
  int progress = 0;
  for (int i = 0; i < size; i++) {
    if (s2[i] && !s1[i]) {
      s1[i] = 1;
      progress = 1;
    }
  }
  return progress;
}

}  // namespace vesk
