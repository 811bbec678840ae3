// A formatter with the conversions %d, %s, %.*s and %% only; anything else
// is a defect of the caller and ends the run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/support.h"

namespace vesk {

void vesk_addtext(char* buf, int* used, const char* text, int n, int width) {
  if (n < 0) n = (int)strlen(text);
  while (width > n) {
    buf[(*used)++] = ' ';
    width--;
  }
  if (n > 0) memcpy(buf + *used, text, (size_t)n);
  *used += n;
  while (-width > n) {
    buf[(*used)++] = ' ';
    width++;
  }
  buf[*used] = 0;
}

namespace {
[[noreturn]] void illegal_format() {
  fprintf(stderr, "illegal format\n");
  exit(1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal form of v, sign included; the most negative int prints whole.
int int_text(char* out, int v) {
  char digits[16];
  unsigned long long u = v < 0 ? -(long long)v : (long long)v;
  int n = 0;
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  int len = 0;
  if (v < 0) out[len++] = '-';
  while (n) out[len++] = digits[--n];
  out[len] = 0;
  return len;
}
}  // namespace

int vesk_sprintf(char* buf, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int used = 0;
  buf[0] = 0;
  int literal = 0;  // start of the pending literal text
  int i = 0;
  for (; format[i]; i++) {
    if (format[i] != '%') continue;
    vesk_addtext(buf, &used, format + literal, i - literal, 0);
    i++;
    int width = 0;
    bool negative = false;
    if (format[i] == '-' && is_digit(format[i + 1])) {
      negative = true;
      i++;
    }
    while (is_digit(format[i])) width = width * 10 + (format[i++] - '0');
    if (negative) width = -width;
    char c = format[i];
    if (c == 'd') {
      char num[16];
      int len = int_text(num, va_arg(ap, int));
      vesk_addtext(buf, &used, num, len, width);
    } else if (c == 's') {
      vesk_addtext(buf, &used, va_arg(ap, const char*), -1, width);
    } else if (c == '.' && format[i + 1] == '*' && format[i + 2] == 's') {
      int len = va_arg(ap, int);
      const char* s = va_arg(ap, const char*);
      vesk_addtext(buf, &used, s, len, width);
      i += 2;
    } else if (c == '%') {
      vesk_addtext(buf, &used, "%", 1, 0);  // a width before "%" is ignored
    } else {
      va_end(ap);
      illegal_format();
    }
    literal = i + 1;
  }
  vesk_addtext(buf, &used, format + literal, i - literal, 0);
  va_end(ap);
  return used;
}

}  // namespace vesk
