// Output file names formed from the grammar file's name, and opening and
// closing them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "core/support.h"

namespace vesk {

namespace {
// Output files are written through buffers of 64 KB rather than stdio's
// 4 KB, so that the report and the parser file go out in a few large
// writes. Each buffer lives until its file is closed.
constexpr size_t kOutputBuffer = size_t(1) << 16;
std::vector<std::pair<FILE*, char*>> outputBuffers;
}  // namespace

char* file_makename(Grammar* g, const char* suffix) {
  size_t n = strlen(g->filename);
  char* name = static_cast<char*>(malloc(n + strlen(suffix) + 5));
  if (!name) out_of_memory("Can't allocate space for a filename.\n");
  memcpy(name, g->filename, n + 1);
  // Only a dot in the file's own name starts its extension: cutting at a dot
  // of a directory ("my.dir/gram") would write the file into another folder,
  // under that folder's name.
  char* dot = strrchr(name, '.');
  char* slash = strrchr(name, '/');
  if (dot && (!slash || dot > slash)) *dot = 0;
  strcat(name, suffix);
  return name;
}

FILE* file_open(Grammar* g, const char* suffix, const char* mode) {
  free(g->outname);
  g->outname = file_makename(g, suffix);
  FILE* fp = fopen(g->outname, mode);
  if (fp && mode[0] == 'w') {
    if (char* buf = static_cast<char*>(malloc(kOutputBuffer))) {
      setvbuf(fp, buf, _IOFBF, kOutputBuffer);
      outputBuffers.push_back({fp, buf});
    }
  }
  if (!fp && mode[0] == 'w') {
    fprintf(stderr, "Can't open file \"%s\".\n", g->outname);
    g->errorCnt++;
  }
  return fp;
}

void file_close(Grammar* g, FILE* fp) {
  bool failed = ferror(fp) != 0;
  if (fclose(fp) != 0) failed = true;
  for (size_t i = 0; i < outputBuffers.size(); i++) {
    if (outputBuffers[i].first != fp) continue;
    free(outputBuffers[i].second);
    outputBuffers.erase(outputBuffers.begin() + i);
    break;
  }
  if (failed) {
    fprintf(stderr, "Can't write file \"%s\".\n", g->outname);
    g->errorCnt++;
  }
}

}  // namespace vesk
