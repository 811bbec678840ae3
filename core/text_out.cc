// The text formatter: padded texts and numbers, rule texts, line directives.
#include "core/text_out.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vesk {

void put_text(std::string* out, std::string_view text, int width) {
  if (text.size() >= field_width(width)) {
    out->append(text);  // no padding: copied once, without blanks first
    return;
  }
  place_text(text_room(out, field_width(width)), text, width);
}

void put_int(std::string* out, long v, int width) {
  if (field_width(width) <= kIntDigits) {
    // Laid out on the stack and appended at once, which costs less than
    // growing the string and cutting it back.
    char field[kIntDigits];
    memset(field, ' ', sizeof field);
    out->append(field, static_cast<size_t>(place_int(field, v, width) - field));
    return;
  }
  text_close(out, place_int(text_room(out, field_width(width)), v, width));
}

namespace {
// The rule's text made from its symbols' names, with " *" at `cursor`; with
// `at`, where the cursor at each position 0..nrhs goes in the text made
// without one.
void assemble_rule_text(std::string* out, const Rule* rp, int cursor, int* at) {
  const size_t start = out->size();
  out->append(rp->lhs->name).append(" ::=");
  for (int i = 0; i <= rp->nrhs; i++) {
    if (at) at[i] = static_cast<int>(out->size() - start);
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
}  // namespace

void put_rule_text(std::string* out, const Rule* rp, int cursor) {
  if (!rp->text) {
    assemble_rule_text(out, rp, cursor, nullptr);
    return;
  }
  const int n = rp->textAt[rp->nrhs];
  if (cursor < 0 || cursor > rp->nrhs) {
    out->append(rp->text, n);
    return;
  }
  // The text with " *" let in at the cursor's place: the blank before the
  // star is the room's own.
  const int k = rp->textAt[cursor];
  char* p = text_room(out, n + 2);
  memcpy(p, rp->text, k);
  p[k + 1] = '*';
  memcpy(p + k + 2, rp->text + k, n - k);
}

void RuleText_build(Grammar* g) {
  std::string text;
  std::vector<int> at;
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    if (rp->text) continue;
    // The positions and the text in one block: the positions first, which
    // keeps them aligned.
    at.assign(rp->nrhs + 1, 0);
    text.clear();
    assemble_rule_text(&text, rp, -1, at.data());
    const size_t atBytes = at.size() * sizeof(int);
    char* block = static_cast<char*>(arena_alloc(atBytes + text.size() + 1));
    if (!block) memory_error();
    memcpy(block, at.data(), atBytes);
    char* copy = block + atBytes;
    memcpy(copy, text.c_str(), text.size() + 1);
    rp->text = copy;
    rp->textAt = reinterpret_cast<const int*>(block);
  }
}

void put_line_directive(std::string* out, int line, const char* filename) {
  out->append("// line ");
  put_int(out, line);
  out->append(" \"");
  // The name is written as in a string literal whose line ends are escaped:
  // a line end would end the comment, and the rest of the name would be code.
  for (const char* p = filename; *p; p++) {
    if (*p == '\n') {
      out->append("\\n");
    } else if (*p == '\r') {
      out->append("\\r");
    } else if (p[0] == '\xE2' && p[1] == '\x80' && (p[2] == '\xA8' || p[2] == '\xA9')) {
      out->append(p[2] == '\xA8' ? "\\u2028" : "\\u2029");
      p += 2;
    } else {
      if (*p == '\\') out->push_back('\\');
      out->push_back(*p);
    }
  }
  out->append("\"\n");
}

}  // namespace vesk
