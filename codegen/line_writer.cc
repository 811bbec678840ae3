// The parser file's writer, counting the lines it writes.
#include "codegen/line_writer.h"

#include <cstring>

namespace vesk {

void lw_write(LineWriter* w, const char* text, size_t n) {
  if (n == 0) return;
  fwrite(text, 1, n, w->fp);
  for (const char* p = text; (p = static_cast<const char*>(memchr(p, '\n', text + n - p))); p++)
    w->lineno++;
}

void lw_puts(LineWriter* w, const char* text) { lw_write(w, text, strlen(text)); }

}  // namespace vesk
