// Parser code generation: the driver template, the packed action table, the
// emitted tables and the translated rule code of the generated parser file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/model.h"

namespace vesk {

struct acttab;

/// The driver template and the parser file of one run, both open.
struct ParserFiles {
  FILE* tmpl = nullptr;  // read section by section
  FILE* out = nullptr;   // the parser file, suffix ".js"
  std::string tmplName;  // the template's file name, for its messages
};

/// The packed action table and the range of the state offsets placed in it.
struct PackedTables {
  acttab* tab = nullptr;
  int mnTknOfst = 0, mxTknOfst = 0;
  int mnNtOfst = 0, mxNtOfst = 0;
};

/// Reports, as errors of the grammar file, each declaration text and token
/// name that would make the parser file invalid JavaScript or replace one of
/// the parser's own members; returns the number reported. Such a run fails
/// and leaves no output files.
int check_js_declarations(Grammar* g);

/// Opens the template and the parser file. False when either cannot be
/// opened: that is reported and counted, and nothing is open.
bool OpenParserFiles(Grammar* g, ParserFiles* files);

/// Gives every symbol its data-type number (dtNum): equal value types share
/// one number, "error" gets 2*nSymbol+1, token values 0.
void print_stack_union(Grammar* g);

/// Packs the terminal and nonterminal action rows of the states in the
/// tables (their iTknOfst and iNtOfst), sets g->nActionTab to the table's
/// size and marks the rules still reduced by (doesReduce).
PackedTables PackTables(Grammar* g);

/// Translates every rule's code (translate_code); label errors are reported
/// and counted.
void TranslateRuleCode(Grammar* g);

/// Writes the parser file: the template's sections with the generated
/// tables and code between them; closes both files and frees the table.
/// With -M the file ends with the link to its source map, and `origins`
/// receives, for each line n of the file from 1, the grammar line its text
/// came from ((*origins)[n], 0 for generated text).
void ReportTable(Grammar* g, ParserFiles* files, PackedTables* tables, std::vector<int>* origins);

/// Writes the source map (suffix ".js.map") of the parser file `jsName`, just
/// written, from its lines' `origins`. A file that cannot be written is
/// reported and counted as an error.
void WriteSourceMap(Grammar* g, const std::vector<int>& origins, const std::string& jsName);

/// Writes the TypeScript declarations of the parser (suffix ".d.ts").
void ReportDeclarations(Grammar* g);

}  // namespace vesk
