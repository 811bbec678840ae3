#include "core/text_out.h"

namespace vesk {

void put_text(std::string* out, std::string_view text, int width) {
  const long n = static_cast<long>(text.size());
  if (width > n) out->append(width - n, ' ');
  out->append(text);
  if (-width > n) out->append(-width - n, ' ');
}

void put_int(std::string* out, long v, int width) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  // Works on the unsigned magnitude so that the most negative value prints.
  unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  put_text(out, std::string_view(p, end - p), width);
}

}  // namespace vesk
