// Located diagnostics: "file:line: message" on standard error.
#include <cstdarg>
#include <cstdio>

#include "core/support.h"

namespace vesk {

// The caller starts and ends ap, and can't read arguments from it again after this call.
void ErrorMsgV(const char* filename, int line, const char* format, va_list ap) {
  fprintf(stderr, "%s:%d: ", filename, line);
  vfprintf(stderr, format, ap);
  // The line break is added here, so a format ending in one leaves a blank line.
  fprintf(stderr, "\n");
}

void ErrorMsg(const char* filename, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ErrorMsgV(filename, line, format, ap);
  va_end(ap);
}

}  // namespace vesk
