// Parser code generation: the driver template, the packed action table, the
// emitted tables and the translated rule code of the generated parser file.
#pragma once

#include "core/model.h"

namespace vesk {

/// Writes the generated parser (suffix ".js") from the driver template, and
/// with -M its source map (suffix ".js.map").
void ReportTable(Grammar* g);
/// Writes the TypeScript declarations of the parser (suffix ".d.ts").
void ReportDeclarations(Grammar* g);

}  // namespace vesk
