// The ends of a run that come before its last step: exhausted memory, the
// one condition of a run that ends the process, and a failed invariant.
#include <cstdio>
#include <cstdlib>

#include "core/check.h"
#include "core/support.h"

namespace vesk {

void end_run(int status) { exit(status); }

void check_failed(const char* file, int line, const char* what) {
  fprintf(stderr, "vesk: internal error: %s:%d: %s\n", file, line, what);
  abort();
}

void out_of_memory(const char* message) {
  OutputFiles_abandon();
  fputs(message, stderr);
  end_run(1);
}

// note [out-of-memory messages]
// Users and scripts see these texts as they stand, so they stay as they are,
// odd as they look: two spaces after "memory." in "Out of memory.  Aborting...",
// no line break after the configuration's, the action's and the packer's
// texts (the next message, if any, starts on the same line), and "malloc
// failed" where the tables' arrays cannot grow.
void memory_error() { out_of_memory("Out of memory.  Aborting...\n"); }

}  // namespace vesk
