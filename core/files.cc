// Output file names formed from the grammar file's name, and opening them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/support.h"

namespace vesk {

char* file_makename(Grammar* g, const char* suffix) {
  size_t n = strlen(g->filename);
  char* name = static_cast<char*>(malloc(n + strlen(suffix) + 5));
  if (!name) {
    fprintf(stderr, "Can't allocate space for a filename.\n");
    exit(1);
  }
  memcpy(name, g->filename, n + 1);
  if (char* dot = strrchr(name, '.')) *dot = 0;
  strcat(name, suffix);
  return name;
}

FILE* file_open(Grammar* g, const char* suffix, const char* mode) {
  free(g->outname);
  g->outname = file_makename(g, suffix);
  FILE* fp = fopen(g->outname, mode);
  if (!fp && mode[0] == 'w') {
    fprintf(stderr, "Can't open file \"%s\".\n", g->outname);
    g->errorCnt++;
  }
  return fp;
}

void file_close(Grammar* g, FILE* fp) {
  bool failed = ferror(fp) != 0;
  if (fclose(fp) != 0) failed = true;
  if (failed) {
    fprintf(stderr, "Can't write file \"%s\".\n", g->outname);
    g->errorCnt++;
  }
}

}  // namespace vesk
