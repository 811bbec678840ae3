// Parser code generation: the driver template, the packed action table, the
// emitted tables and the translated rule code of the generated parser file.
#pragma once

#include "core/model.h"

namespace vesk {

/// Writes the generated parser (suffix ".js") from the driver template.
void ReportTable(Grammar* g);

}  // namespace vesk
