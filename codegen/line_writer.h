// The one writer of the generated parser file. Every byte of that file goes
// through it, so it always knows the number of the next line to be written.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vesk {

/// An output file with its line counter: `lineno` is the number (from 1) of
/// the next line that will be written. Line directives that name the output
/// file take their numbers from it.
struct LineWriter {
  FILE* fp = nullptr;
  int lineno = 1;
};

/// Writes n bytes of text and counts the line breaks among them.
void lw_write(LineWriter* w, const char* text, size_t n);
/// Writes a whole NUL-terminated text.
void lw_puts(LineWriter* w, const char* text);

}  // namespace vesk
