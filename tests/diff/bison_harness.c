/* The Bison side of the differential test: reads token sequences from
** standard input, one per line (token names separated by blanks), and
** prints "accept" or "reject" for each line.
**
** Build: bison -Dapi.token.raw -Dparse.error=verbose -o gram.tab.c gram.bison.y
**        cc -DTAB_FILE='"gram.tab.c"' -I. -o bparse bison_harness.c
** With api.token.raw the token codes are the symbol numbers of yytname, so a
** name is looked up in yytname directly. A name that is no token of the
** grammar is passed as the undefined token, which the parser rejects.
**
** Built with -DVX_HASH for a grammar whose rules call vx_reduce(key)
** (grammar.js writes them so), it prints "accept HASH" for an accepted line:
** an FNV-1a hash of the keys of the rules reduced, in order, which
** vesk_harness.js computes the same way. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The stack limit: the driver passes the limit that the Vesk parser gets
** too (a parser that reduces by an empty rule forever must end in the same
** overflow on both sides). */
#ifndef YYMAXDEPTH
#define YYMAXDEPTH 100000
#endif
#define YYINITDEPTH 1000

int yylex(void);
void yyerror(const char *msg);
static unsigned vx_hash;
#ifdef VX_HASH
static void vx_reduce(unsigned key) {
  for (int i = 0; i < 4; i++) vx_hash = (vx_hash ^ ((key >> (8 * i)) & 0xff)) * 16777619u;
}
#endif

#include TAB_FILE

static char **toks = NULL;
static size_t ntoks = 0, captoks = 0, nexttok = 0;
static int nerrors = 0;

/* Token names to codes, sorted for binary search. */
struct entry {
  const char *name;
  int code;
};
static struct entry *names = NULL;
static int nnames = 0;

static int cmp_entry(const void *a, const void *b) {
  return strcmp(((const struct entry *)a)->name, ((const struct entry *)b)->name);
}

static void build_names(void) {
  names = malloc(sizeof *names * YYNTOKENS);
  for (int i = 0; i < YYNTOKENS; i++) {
    if (!yytname[i]) continue;
    names[nnames].name = yytname[i];
    names[nnames].code = i;
    nnames++;
  }
  qsort(names, nnames, sizeof *names, cmp_entry);
}

static int lookup(const char *name) {
  struct entry key = {name, 0};
  struct entry *e = bsearch(&key, names, nnames, sizeof *names, cmp_entry);
  /* The end-of-input and error symbols are no tokens of the input. */
  if (!e || e->code == YYSYMBOL_YYEOF || e->code == YYSYMBOL_YYerror) return YYSYMBOL_YYUNDEF;
  return e->code;
}

int yylex(void) {
  if (nexttok >= ntoks) return YYSYMBOL_YYEOF;
  return lookup(toks[nexttok++]);
}

void yyerror(const char *msg) {
  (void)msg;
  nerrors++;
}

int main(void) {
  char *line = NULL;
  size_t cap = 0;
  ssize_t len;
  build_names();
  while ((len = getline(&line, &cap, stdin)) >= 0) {
    ntoks = 0;
    for (char *t = strtok(line, " \t\r\n"); t; t = strtok(NULL, " \t\r\n")) {
      if (ntoks == captoks) {
        captoks = captoks ? 2 * captoks : 256;
        toks = realloc(toks, sizeof *toks * captoks);
      }
      toks[ntoks++] = t;
    }
    nexttok = 0;
    nerrors = 0;
    vx_hash = 2166136261u;
    int r = yyparse();
    if (r != 0 || nerrors != 0) puts("reject");
#ifdef VX_HASH
    else printf("accept %08x\n", vx_hash);
#else
    else puts("accept");
#endif
  }
  free(line);
  free(toks);
  free(names);
  return 0;
}
