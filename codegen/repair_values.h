// The repair constants of the parser file: whether the grammar asks for
// automatic repair, and the values of the tokens a repair inserts.
#pragma once

#include "codegen/line_writer.h"
#include "core/model.h"

namespace vesk {

/// Writes "this.YYREPAIR = 1;" when the grammar declares %repair, and the
/// function of the inserted values when %repair or %repair_value gives one.
/// A grammar with neither gets nothing, so its parser file is unchanged.
void write_repair_constants(LineWriter* out, Grammar* g);

}  // namespace vesk
