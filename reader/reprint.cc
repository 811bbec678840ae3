// The -g reprint: a numbered table of the symbols, then every rule on one
// line without aliases, code or declarations.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/text_out.h"
#include "reader/reader.h"

namespace vesk {

void Reprint(Grammar* g) {
  printf("// Reprint of input file \"%s\".\n// Symbols:\n", g->filename);
  int width = 10;
  for (int i = 0; i < g->nSymbol; i++) {
    int len = static_cast<int>(strlen(g->symbols[i]->name));
    if (len > width) width = len;
  }
  int columns = 76 / (width + 5);
  if (columns < 1) columns = 1;
  int rows = (g->nSymbol + columns - 1) / columns;
  for (int r = 0; r < rows; r++) {
    printf("//");
    for (int j = r; j < g->nSymbol; j += rows)
      printf(" %3d %-*.*s", j, width, width, g->symbols[j]->name);
    printf("\n");
  }
  for (Rule* rp = g->rule; rp; rp = rp->next) {
    std::string text;
    put_rule_text(&text, rp);
    fwrite(text.data(), 1, text.size(), stdout);
    printf(".");
    if (rp->precSym) printf(" [%s]", rp->precSym->name);
    printf("\n");
  }
}

}  // namespace vesk
