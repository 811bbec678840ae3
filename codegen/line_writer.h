// The one writer of the generated parser file. Every byte of that file goes
// through it, so it always knows the number of the next line to be written.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace vesk {

/// An output file with its line counter: `lineno` is the number (from 1) of
/// the next line that will be written, its lines ended as JavaScript ends
/// them (note [line ends] in line_writer.cc). Line directives that name the
/// output file take their numbers from it.
/// When `origins` is set, the writer also records, for each line of the file
/// that holds text copied from the grammar, the grammar line it came from:
/// (*origins)[n] for line n, 0 where nothing is known.
struct LineWriter {
  FILE* fp = nullptr;
  int lineno = 1;
  std::vector<int>* origins = nullptr;
  char last = '\n';  // the last byte written, a line break before any
  char beforeLast = 0;  // the byte before it

};

/// Writes n bytes of text and counts the line breaks among them.
void lw_write(LineWriter* w, const char* text, size_t n);
/// Writes n bytes of text copied from the grammar, whose first byte stands on
/// grammar line `line`; with origins set, each line it reaches is recorded.
void lw_write_from(LineWriter* w, const char* text, size_t n, int line);
/// Writes a whole NUL-terminated text.
void lw_puts(LineWriter* w, const char* text);

}  // namespace vesk
