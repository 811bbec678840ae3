// The text formatter of every writer: appending text, padded decimal numbers,
// rule texts and line directives to a string. Widths mean what they mean in
// printf's %*s and %*d.
#pragma once

#include <string>
#include <string_view>

#include "core/model.h"

namespace vesk {

/// Appends `text` padded with spaces to |width| bytes: right-justified when
/// width is positive, left-justified when negative, as is when 0.
void put_text(std::string* out, std::string_view text, int width = 0);

/// Appends the decimal form of `v`, sign included, padded as put_text pads.
void put_int(std::string* out, long v, int width = 0);

/// Appends the rule as the report, the parser file and the reprint show it,
/// "lhs ::= a B|C", with " *" at position `cursor` (none when it is outside
/// 0..nrhs). A compound shows its members joined by "|", a token class
/// without members its own name.
void put_rule_text(std::string* out, const Rule* rp, int cursor = -1);

/// Appends the line directive `// line N "file"` and its line break, with
/// every backslash of the file name doubled.
void put_line_directive(std::string* out, int line, const char* filename);

}  // namespace vesk
