// Loading the grammar file into memory and the %ifdef/%ifndef/%endif pass
// that blanks excluded regions in place before the text is tokenized.
#pragma once

#include "core/model.h"

namespace vesk {

/// Reads g->filename whole into a new malloc'd, NUL-terminated block and
/// returns it with its length in bytes; on failure reports the error at line
/// 0 (with the system's reason in a note when the file cannot be opened),
/// adds 1 to g->errorCnt and returns null.
char* LoadGrammarFile(Grammar* g, size_t* length);

/// Turns every NUL byte among the first `length` of `text` into a blank,
/// so that the text reads on to its end, and reports each line holding one
/// as an error.
void BlankNulBytes(Grammar* g, char* text, size_t length);

/// Blanks every excluded %ifdef region of `text` and every directive line,
/// keeping newlines. Returns 0, or the line of the %ifdef whose region has no
/// %endif.
int Preprocess(char* text);

}  // namespace vesk
