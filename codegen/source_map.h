// The source map of the parser file (version 3): each line of the parser
// file that holds code copied from the grammar points to its grammar line.
#pragma once

#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

/// A name as a relative URL: every byte but letters, digits, "-", ".", "_",
/// "~" and "/" percent-encoded.
std::string url_path(const std::string& name);

/// The map's JSON text for the file `file` generated from `source` (both as
/// the map names them); origins[n] is the grammar line (from 1) of line n of
/// the file, or 0, for every line n of the file from 1.
std::string source_map_text(const std::vector<int>& origins, const std::string& file,
                            const std::string& source);

/// Writes the map of the parser file `jsName` (the name of the file just
/// written) beside it, with the suffix ".js.map". A file that cannot be
/// written is reported and counted as an error.
void WriteSourceMap(Grammar* g, const std::vector<int>& origins, const std::string& jsName);

}  // namespace vesk
