// The declaration states of the reader's machine: the keyword after "%", the
// text arguments with their line directives, and the symbol lists.
#pragma once

#include "reader/reader_state.h"

namespace vesk {

/// Handles a token in one of the declaration states (RS_DECL_KEYWORD and
/// after).
void HandleDeclToken(ReaderState* rs, const char* token);

/// Appends `value` to the slot `rs->declTarget`, behind a line directive when
/// one is due (note [declaration texts] in decl_states.cc).
void AppendDeclValue(ReaderState* rs, const char* value);

}  // namespace vesk
