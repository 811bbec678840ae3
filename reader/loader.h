// Loading the grammar file into memory and the %ifdef/%ifndef/%endif pass
// that blanks excluded regions in place before the text is tokenized.
#pragma once

#include "core/model.h"

namespace vesk {

/// Reads g->filename whole into a new malloc'd, NUL-terminated block and
/// returns it; on failure reports the error at line 0, adds 1 to
/// g->errorCnt and returns null.
char* LoadGrammarFile(Grammar* g);

/// Blanks every excluded %ifdef region of `text` and every directive line,
/// keeping newlines. Returns 0, or the line of the %ifdef whose region has no
/// %endif.
int Preprocess(char* text);

}  // namespace vesk
