/*
 * Sends output to the file through lw_write, which alone moves the line counter and the last byte.
 * lw_printf formats its text in memory first. lw_write_from fills in the origins first, because it
 * needs the counter as it stands before the text.
 */
#include "codegen/line_writer.h"

#include <cstdarg>
#include <cstring>
#include <string>

namespace vesk {

void lw_write(LineWriter* w, const char* text, size_t n) {
  if (n == 0) return;
  fwrite(text, 1, n, w->fp);
  w->last = text[n - 1];
  for (const char* p = text; (p = static_cast<const char*>(memchr(p, '\n', text + n - p))); p++)
    w->lineno++;
}

void lw_write_from(LineWriter* w, const char* text, size_t n, int line) {
  if (w->origins && n > 0 && line > 0) {
    std::vector<int>& origins = *w->origins;
    int at = w->lineno;
    for (size_t i = 0; i < n; i++) {
      if (static_cast<int>(origins.size()) <= at) origins.resize(at + 1, 0);
      // The first grammar line to reach an output line keeps it; later text on the same line
      // changes nothing.
      if (origins[at] == 0) origins[at] = line;
      // A line break moves both files on; a line is recorded once it holds
      // a byte of the text.
      if (text[i] == '\n') {
        at++;
        line++;
      }
    }
  }
  lw_write(w, text, n);
}

void lw_puts(LineWriter* w, const char* text) { lw_write(w, text, strlen(text)); }

void lw_printf(LineWriter* w, const char* format, ...) {
  char small[256];
  va_list ap;
  va_start(ap, format);
  va_list again;
  // The first vsnprintf uses up `ap`, so a text of 256 bytes or more needs this copy for its
  // second pass.
  va_copy(again, ap);
  int n = vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    va_end(again);
    lw_write(w, small, n);
    return;
  }
  std::string big(n, '\0');
  vsnprintf(big.data(), n + 1, format, again);
  va_end(again);
  lw_write(w, big.data(), n);
}

}  // namespace vesk
