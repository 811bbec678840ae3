// The run's diagnostics: located messages "file:line: message" and their
// notes on standard error, each error counted where it is printed.
#include <cstdarg>
#include <cstdio>

#include "core/support.h"

namespace vesk {

void ErrorMsgV(const char* filename, int line, const char* format, va_list ap) {
  fprintf(stderr, "%s:%d: ", filename, line);
  vfprintf(stderr, format, ap);
  fprintf(stderr, "\n");
}

void ErrorMsg(const char* filename, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ErrorMsgV(filename, line, format, ap);
  va_end(ap);
}

void Diag_error(Grammar* g, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ErrorMsgV(g->filename, line, format, ap);
  va_end(ap);
  g->errorCnt++;
}

void Diag_designError(Grammar* g, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ErrorMsgV(g->filename, line, format, ap);
  va_end(ap);
  g->errorCnt++;
  g->designErrorCnt++;
}

void Diag_note(Grammar* g, int line, const char* format, ...) {
  fprintf(stderr, "%s:%d: note: ", g->filename, line);
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  fprintf(stderr, "\n");
}

void Diag_message(Grammar* g, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  g->errorCnt++;
}

}  // namespace vesk
