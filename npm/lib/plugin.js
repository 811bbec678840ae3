'use strict';
// What the bundler plugins share: a grammar file's text compiled to its
// parser module, with the grammar's errors located in the grammar file.

const fs = require('fs');
const path = require('path');
const { generate } = require('../index.js');

// Whether the plugin takes the module `id` (a path, perhaps with a query).
function wanted(include, id) {
  const file = id.split('?')[0];
  if (typeof include === 'function') return include(file);
  return (include || /\.y$/).test(file);
}

// Compiles the grammar text of the file `file` (an absolute path). Options:
// options (command-line options, e.g. ["-l"]), format ("esm", the default,
// or "cjs"), allowConflicts (conflicts warn instead of failing). Returns { code, map, errors, warnings }, each error
// { message, file, line } with file and line when the message has them.
function compileGrammar(text, file, opts = {}) {
  const fileName = path.basename(file);
  const dot = fileName.lastIndexOf('.');
  const base = dot >= 0 ? fileName.slice(0, dot) : fileName;
  // A template beside the grammar (gram.lt for gram.y) is used by the program
  // itself when present; pass it in so that the run in memory sees it.
  const files = {};
  const local = path.join(path.dirname(file), base + '.lt');
  if (fs.existsSync(local)) files[base + '.lt'] = fs.readFileSync(local);
  const options = [...(opts.options || [])];
  if (!options.includes('-q')) options.unshift('-q');
  const r = generate(text, { fileName, options, files, esm: opts.format !== 'cjs' });

  const located = (d) => ({ message: d.message, file: d.file === fileName ? file : d.file, line: d.line });
  const errors = [];
  const warnings = [];
  // Conflicts alone fail the run, yet the parser is written and works (each
  // conflict resolved as the report shows): with allowConflicts they warn.
  const conflictsOnly = r.parser !== null && /^\d+ parsing conflicts\.\n(note: .*\n)?$/.test(r.stderr);
  if (r.status !== 0 && conflictsOnly && opts.allowConflicts) {
    warnings.push({ message: r.stderr.trim(), file, line: undefined });
  } else if (r.status !== 0) {
    for (const d of r.diagnostics) errors.push(located(d));
    for (const line of r.stderr.split('\n')) {
      if (line && !/^(.*?):(\d+): /.test(line)) errors.push({ message: line, file, line: undefined });
    }
    if (errors.length === 0) errors.push({ message: `vesk exited with status ${r.status}`, file, line: undefined });
  }
  let code = r.parser;
  let map = r.files[base + '.js.map'] ?? null;
  // A map handed to the bundler replaces the comment that names the map file.
  if (code !== null && map !== null) code = code.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
  if (code === null && errors.length === 0) errors.push({ message: 'vesk wrote no parser', file, line: undefined });
  return { code, map, errors, warnings };
}

// "file:line: message", or the message with the file alone.
function formatError(e) {
  return e.line ? `${e.file}:${e.line}: ${e.message}` : `${e.file}: ${e.message}`;
}

module.exports = { wanted, compileGrammar, formatError };
