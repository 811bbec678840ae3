// Located diagnostics: "file:line: message" on standard error.
#include <cstdarg>
#include <cstdio>

#include "core/support.h"

namespace vesk {

void ErrorMsg(const char* filename, int line, const char* format, ...) {
  fprintf(stderr, "%s:%d: ", filename, line);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fprintf(stderr, "\n");
}

}  // namespace vesk
