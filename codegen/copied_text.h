// Writing the declaration texts copied from the grammar (%include, %code,
// destructors, ...) so that the line writer learns their grammar lines.
#pragma once

#include <cstddef>

#include "codegen/line_writer.h"
#include "core/model.h"

namespace vesk {

/// Writes bytes `from` to `to` of `text`, the current text of a declaration
/// slot. The parts that the reader appended as values are written with the
/// grammar lines they came from (when the writer records origins); the rest,
/// such as the reader's line directives, as generated text.
void write_declaration_text(LineWriter* w, const Grammar* g, const char* text, size_t from,
                            size_t to);

}  // namespace vesk
