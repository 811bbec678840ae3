// Translation of the rules' action code: labels become references to the
// parser's value stack, and destructor calls are added for unused values.
#pragma once

#include "core/model.h"

namespace vesk {

/// Whether a value of `sp` must be handed to the symbol destructor.
bool has_destructor(const Symbol* sp, const Grammar* g);

/// Rewrites rp->code into stack references and sets codePrefix, codeSuffix
/// and noCode; label errors are reported and counted in g->errorCnt.
void translate_code(Grammar* g, Rule* rp);

}  // namespace vesk
