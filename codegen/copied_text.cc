// Copying the grammar's declaration texts into the parser file, telling the
// line writer the grammar line of each copied value.
#include "codegen/copied_text.h"

#include <algorithm>
#include <vector>

namespace vesk {

void write_declaration_text(LineWriter* w, const Grammar* g, const char* text, size_t from,
                            size_t to) {
  if (!w->origins) {
    lw_write(w, text + from, to - from);
    return;
  }
  std::vector<const TextOrigin*> values;
  // Matched by pointer, so callers must pass the slot's own text with offsets, not a copy.
  for (const TextOrigin* o = g->textOrigins; o; o = o->next)
    if (*o->slot == text) values.push_back(o);
  std::sort(values.begin(), values.end(),
            [](const TextOrigin* a, const TextOrigin* b) { return a->offset < b->offset; });
  size_t at = from;
  for (const TextOrigin* v : values) {
    const size_t end = v->offset + v->length;
    // From byte 10, a value at 4 of length 8 still contributes bytes 10 and 11.
    if (end <= at || v->offset >= to) continue;
    if (v->offset > at) {
      lw_write(w, text + at, v->offset - at);
      at = v->offset;
    }
    // The grammar line of byte `at`: the value's first line, plus the line
    // breaks of the value before it.
    const int line = v->line + static_cast<int>(std::count(text + v->offset, text + at, '\n'));
    const size_t stop = std::min(end, to);
    lw_write_from(w, text + at, stop - at, line);
    at = stop;
  }
  if (at < to) lw_write(w, text + at, to - at);
}

}  // namespace vesk
