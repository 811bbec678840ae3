// The text formatter: padded texts and numbers, rule texts, line directives.
#include "core/text_out.h"

#include <cstring>

namespace vesk {

void put_text(std::string* out, std::string_view text, int width) {
  const size_t n = text.size();
  const size_t w = static_cast<size_t>(width < 0 ? -static_cast<long>(width) : width);
  if (w <= n) {
    out->append(text);
    return;
  }
  // One growth of the string: the blanks, then the text over its place.
  const size_t at = out->size();
  out->resize(at + w, ' ');
  memcpy(out->data() + at + (width > 0 ? w - n : 0), text.data(), n);
}

void put_int(std::string* out, long v, int width) {
  // The digits end in the middle of the buffer, so that padding of either
  // side up to kRoom bytes is made in place and the string grows once.
  constexpr int kRoom = 40;
  char buf[2 * kRoom];
  char* const mid = buf + kRoom;
  char* p = mid;
  // Works on the unsigned magnitude so that the most negative value prints.
  unsigned long u = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  char* end = mid;
  if (width > 0 && width <= kRoom) {
    while (end - p < width) *--p = ' ';
  } else if (width < 0 && width >= -kRoom) {
    while (end - p < -width) *end++ = ' ';
  } else if (width != 0) {
    put_text(out, std::string_view(p, end - p), width);
    return;
  }
  out->append(p, end - p);
}

void put_rule_text(std::string* out, const Rule* rp, int cursor) {
  out->append(rp->lhs->name).append(" ::=");
  for (int i = 0; i <= rp->nrhs; i++) {
    if (i == cursor) out->append(" *");
    if (i == rp->nrhs) break;
    const Symbol* sp = rp->rhs[i];
    out->push_back(' ');
    if (sp->type != COMPOUND || sp->nSubsym == 0) {
      out->append(sp->name);
      continue;
    }
    out->append(sp->subsym[0]->name);
    for (int j = 1; j < sp->nSubsym; j++) out->append("|").append(sp->subsym[j]->name);
  }
}

void put_line_directive(std::string* out, int line, const char* filename) {
  out->append("// line ");
  put_int(out, line);
  out->append(" \"");
  for (const char* p = filename; *p; p++) {
    if (*p == '\\') out->push_back('\\');
    out->push_back(*p);
  }
  out->append("\"\n");
}

}  // namespace vesk
