// Appending text and padded decimal numbers to a string, for the writers of
// the report and of the parser file, where parsing printf formats was the
// larger part of a run. Widths mean what they mean in printf's %*s and %*d.
#pragma once

#include <string>
#include <string_view>

namespace vesk {

/// Appends `text` padded with spaces to |width| bytes: right-justified when
/// width is positive, left-justified when negative, as is when 0.
void put_text(std::string* out, std::string_view text, int width = 0);

/// Appends the decimal form of `v`, sign included, padded as put_text pads.
void put_int(std::string* out, long v, int width = 0);

}  // namespace vesk
