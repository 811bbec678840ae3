// Word-at-a-time operations on the analysis' terminal sets (byte arrays of
// the process-wide length `size`, each byte 0 or 1).
#pragma once

#include <cstdint>
#include <cstring>

#include "core/support.h"

namespace vesk {

/// Adds every element of `src` to `dst`; 1 when `dst` gained one.
inline int SetUnionFast(Set dst, const char* src) {
  int n = size;
  uint64_t grew = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t d, s;
    memcpy(&d, dst + i, 8);
    memcpy(&s, src + i, 8);
    uint64_t u = d | s;
    grew |= u ^ d;
    memcpy(dst + i, &u, 8);
  }
  for (; i < n; i++) {
    char u = dst[i] | src[i];
    grew |= (uint64_t)(unsigned char)(u ^ dst[i]);
    dst[i] = u;
  }
  return grew != 0;
}

}  // namespace vesk
