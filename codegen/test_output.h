// For the code generator's tests: a LineWriter whose output is kept in
// memory and read back as a string.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "codegen/line_writer.h"

namespace vesk::testing {

struct MemoryOutput {
  char* buf = nullptr;
  size_t len = 0;
  LineWriter w;

  MemoryOutput() { w.fp = open_memstream(&buf, &len); }
  ~MemoryOutput() {
    fclose(w.fp);
    free(buf);
  }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  LineWriter* out() { return &w; }
  std::string text() {
    fflush(w.fp);
    return std::string(buf, len);
  }
};

}  // namespace vesk::testing
