// The run's diagnostics: located messages "file:line: message" and their
// notes on standard error, each error counted where it is printed.
#include <cstdarg>
#include <cstdio>

#include "core/support.h"

// note [integer formats]
// No diagnostic formats a floating-point number. The WebAssembly build's C
// library has an integer-only vfprintf, vfiprintf: with it the module
// leaves out the floating-point formatter and its long-double arithmetic.
#ifdef __EMSCRIPTEN__
extern "C" int vfiprintf(FILE* fp, const char* format, va_list ap);
#endif

namespace vesk {

namespace {
void print_formatted(const char* format, va_list ap) {
#ifdef __EMSCRIPTEN__
  vfiprintf(stderr, format, ap);
#else
  vfprintf(stderr, format, ap);
#endif
}
}  // namespace

void ErrorMsgV(const char* filename, int line, const char* format, va_list ap) {
  fprintf(stderr, "%s:%d: ", filename, line);
  print_formatted(format, ap);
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
  print_formatted(format, ap);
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
  print_formatted(format, ap);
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
