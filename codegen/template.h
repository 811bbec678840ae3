// The driver template: finding and opening it, copying it section by section
// into the parser file, and the line directives and verbatim texts written there.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "codegen/line_writer.h"
#include "core/model.h"

namespace vesk {

/// The default template file name, and the one of the ES module template
/// that takes its place with -m.
extern const char* const templatename;
extern const char* const esm_templatename;

/// Where the default template `name` is looked for beside the program: the
/// directory of `argv0` when it holds a "/", else the first PATH entry whose
/// candidate passes access(`mode`), else the last candidate formed. Null only
/// when PATH is set but empty. The caller owns the result (free()).
char* pathsearch(const char* argv0, const char* name, int mode);

/// Finds and opens the driver template (-T, the grammar's ".lt" file,
/// ./veskpar.js, beside the program, beside the program's resolved file or in
/// its installed data directory; veskpar-esm.js in their place with -m). On
/// failure reports it, counts an error and returns null. The name of the
/// file opened goes to `opened` when given, for later messages.
FILE* tplt_open(Grammar* g, std::string* opened = nullptr);

/// Copies the template up to its next "%%" separator line (or its end) to
/// `out`, writing `name` for every "Parse" not preceded by a letter.
void tplt_xfer(const char* name, FILE* in, LineWriter* out);

/// A fact that the template's conditional lines test (note [template
/// conditions]): its name and whether it holds for this run.
struct TemplateFact {
  const char* name = nullptr;
  bool holds = false;
};

/// The copy of one template under its conditional lines: the facts, the
/// regions open at the current line (whether each keeps its lines), the
/// template's line number, its first fault (empty while there is none) and
/// the facts its markers have named so far.
struct TemplateCopy {
  std::vector<TemplateFact> facts;
  std::vector<bool> keep;
  std::vector<int> opened;  // the line of each open region's "//#if"
  int line = 0;
  std::string fault;
  std::vector<std::string> tested;  // the facts its markers named, each once
};

/// tplt_xfer under the conditional lines "//#if FACT", "//#if !FACT",
/// "//#else" and "//#endif": the marker lines are never copied, and a line
/// is copied only while every open region keeps its lines. Regions may span
/// separators. A fault (an unknown fact, an unmatched line) is recorded in
/// copy->fault with its template line, and the line is dropped.
void tplt_xfer(const char* name, FILE* in, LineWriter* out, TemplateCopy* copy);

/// After the last section: records a region left open as the copy's fault,
/// at the line of its "//#if".
void tplt_finish(TemplateCopy* copy);

/// The facts of this grammar and run (note [template facts]).
std::vector<TemplateFact> template_facts(const Grammar* g);

/// Whether the fact `name` holds among `facts` (false for an unknown name).
bool template_fact(const std::vector<TemplateFact>& facts, const char* name);

/// Writes the directive "// line N \"file\"" (backslashes doubled).
void tplt_linedir(LineWriter* out, int lineno, const char* filename);

/// Writes a declaration text (nothing when absent or empty), ending it with a
/// line break, then (unless -l) a directive naming the line that follows.
void tplt_print(LineWriter* out, Grammar* g, const char* text);

}  // namespace vesk
