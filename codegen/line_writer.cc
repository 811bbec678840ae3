// The parser file's writer, counting the lines it writes.
#include "codegen/line_writer.h"

#include <cstring>

namespace vesk {

namespace {

// note [line ends]
// The parser file's lines are numbered as a JavaScript engine numbers them,
// for the line directives that name the file and for the source map: "\n",
// a "\r" ("\r\n" is one line end, counted at its "\r"), and U+2028 and
// U+2029 (E2 80 A8 and E2 80 A9 in UTF-8) end a line. The grammar's lines,
// which the copied text comes from, are counted as the reader counts them:
// at each "\n".

// Whether byte c, after the bytes b2 and b1, ends a line of the file.
bool ends_line(char b2, char b1, char c) {
  if (c == '\n') return b1 != '\r';
  if (c == '\r') return true;
  return (c == '\xA8' || c == '\xA9') && b1 == '\x80' && b2 == '\xE2';
}

// note [counting line ends]
// Nearly all the file is text without "\r" and without the lead byte E2 of
// U+2028 and U+2029, and there every "\n" ends a line on its own: one pass
// that counts the "\n" and notes whether a "\r" or an E2 occurs (a loop the
// compiler turns into vector instructions) gives the count. Where either
// occurs, or where the bytes written before could join the first ones (a
// "\r" before a "\n", an E2 or E2 80 before the rest of a separator), the
// text is counted byte by byte.
void count_line_ends(LineWriter* w, const char* text, size_t n) {
  const char last = w->last;
  if (last != '\r' && last != '\xE2' && last != '\x80') {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    unsigned breaks = 0;
    unsigned other = 0;
    for (size_t i = 0; i < n; i++) {
      breaks += bytes[i] == '\n';
      other |= (bytes[i] == '\r') | (bytes[i] == 0xE2);
    }
    if (other == 0) {
      w->lineno += static_cast<int>(breaks);
      w->beforeLast = n >= 2 ? text[n - 2] : last;
      w->last = text[n - 1];
      return;
    }
  }
  char b2 = w->beforeLast;
  char b1 = last;
  for (size_t i = 0; i < n; i++) {
    if (ends_line(b2, b1, text[i])) w->lineno++;
    b2 = b1;
    b1 = text[i];
  }
  w->beforeLast = b2;
  w->last = b1;
}

}  // namespace

void lw_write(LineWriter* w, const char* text, size_t n) {
  if (n == 0) return;
  fwrite(text, 1, n, w->fp);
  count_line_ends(w, text, n);
}

void lw_write_from(LineWriter* w, const char* text, size_t n, int line) {
  if (w->origins && n > 0 && line > 0) {
    std::vector<int>& origins = *w->origins;
    int at = w->lineno;
    char b2 = w->beforeLast;
    char b1 = w->last;
    for (size_t i = 0; i < n; i++) {
      const char c = text[i];
      // A line is recorded once it holds a byte of the text; the "\n" of a
      // "\r\n" belongs to the line the "\r" ended.
      if (static_cast<int>(origins.size()) <= at) origins.resize(at + 1, 0);
      if (origins[at] == 0 && !(c == '\n' && b1 == '\r')) origins[at] = line;
      if (ends_line(b2, b1, c)) at++;
      if (c == '\n') line++;
      b2 = b1;
      b1 = c;
    }
  }
  lw_write(w, text, n);
}

void lw_puts(LineWriter* w, const char* text) { lw_write(w, text, strlen(text)); }

}  // namespace vesk
