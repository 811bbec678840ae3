// Translation of the rules' action code: labels become references to the
// parser's value stack, and destructor calls are added for unused values.
#pragma once

#include "core/model.h"

namespace vesk {

/// The growing text buffer. A null `text` ends the current text and returns
/// it (valid until the next end); n > 0 appends n characters, n == 0 all of
/// `text`, n < 0 first drops the last -n characters and then appends all.
/// In the appended characters the first "%d" becomes p1, later ones p2.
const char* append_str(const char* text, int n, int p1, int p2);

/// Whether a value of `sp` must be handed to the symbol destructor.
bool has_destructor(const Symbol* sp, const Grammar* g);

/// Rewrites rp->code into stack references and sets codePrefix, codeSuffix
/// and noCode; label errors are reported and counted in g->errorCnt.
void translate_code(Grammar* g, Rule* rp);

}  // namespace vesk
