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

void Diag_errorV(Grammar* g, int line, const char* format, va_list ap) {
  ErrorMsgV(g->filename, line, format, ap);
  g->errorCnt++;
}

void Diag_error(Grammar* g, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Diag_errorV(g, line, format, ap);
  va_end(ap);
}

void Diag_errorIn(Grammar* g, const char* file, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  ErrorMsgV(file, line, format, ap);
  va_end(ap);
  g->errorCnt++;
}

void Diag_designError(Grammar* g, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  Diag_errorV(g, line, format, ap);
  va_end(ap);
  g->designErrorCnt++;
}

void NoteMsgV(const char* filename, int line, const char* format, va_list ap) {
  if (line < 0) {
    fprintf(stderr, "note: ");
  } else {
    fprintf(stderr, "%s:%d: note: ", filename, line);
  }
  vfprintf(stderr, format, ap);
  fprintf(stderr, "\n");
}

void NoteMsg(const char* filename, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  NoteMsgV(filename, line, format, ap);
  va_end(ap);
}

void Diag_note(Grammar* g, int line, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  NoteMsgV(g->filename, line, format, ap);
  va_end(ap);
}

void Diag_message(Grammar* g, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  vfprintf(stderr, format, ap);
  va_end(ap);
  g->errorCnt++;
}

int DeclLine(const Grammar* g, const char* const* slot) {
  int line = 0;
  for (const TextOrigin* o = g->textOrigins; o; o = o->next)
    if (o->slot == slot) line = o->line;  // the list is newest first
  return line;
}

}  // namespace vesk
