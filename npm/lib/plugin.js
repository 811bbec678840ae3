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

// Standard error cut into messages: a located line ("file:line: ...") or
// another line starts one; the lines that belong to it follow it whole:
// indented detail lines (a conflict's explanation with -e) and located
// notes ("file:line: note: ..."). Blank lines are dropped.
function messageBlocks(stderr) {
  const blocks = [];
  for (const line of stderr.split('\n')) {
    if (!line.trim()) continue;
    const m = /^(.*?):(\d+): (.*)$/.exec(line);
    const last = blocks[blocks.length - 1];
    if (last && (/^\s/.test(line) || (m && /^note: /.test(m[3])))) {
      last.message += '\n' + line;
      continue;
    }
    blocks.push(m ? { file: m[1], line: Number(m[2]), message: m[3] } : { file: undefined, line: undefined, message: line });
  }
  return blocks;
}

// A run that stopped only at conflicts: status 1, a parser written, a count
// of conflicts, and nothing else to say but conflicts, what they cause (a
// rule that the resolution leaves never reduced) and notes. Each conflict
// is resolved as the report shows, and the parser works.
function conflictsOnly(r, blocks) {
  if (r.status !== 1 || r.parser === null) return false;
  let counted = false;
  for (const b of blocks) {
    if (b.line === undefined) {
      if (/^[1-9]\d* parsing conflicts\.$/.test(b.message)) counted = true;
      else if (!/^([1-9]\d* conflicts?: |note: )/.test(b.message)) return false;
    } else if (!/^(conflict in state |This rule can not be reduced\.|note: )/.test(b.message)) {
      return false;
    }
  }
  return counted;
}

// The declarations file TypeScript reads for an import of `file` under
// allowArbitraryExtensions: calc.d.y.ts for calc.y.
function declarationsName(file) {
  const dir = path.dirname(file);
  const name = path.basename(file);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? path.join(dir, `${name.slice(0, dot)}.d${name.slice(dot)}.ts`) : path.join(dir, `${name}.d.ts`);
}

// Writes `text` to `file` unless it holds that text already (a watcher
// would take a rewrite for a change).
function writeIfChanged(file, text) {
  try {
    if (fs.readFileSync(file, 'utf8') === text) return;
  } catch {
    // not there yet
  }
  fs.writeFileSync(file, text);
}

// Compiles the grammar text of the file `file` (an absolute path). Options:
// options (command-line options, e.g. ["-l"]), format ("esm", the default,
// or "cjs"), allowConflicts (conflicts warn instead of failing),
// declarations (write the TypeScript declarations beside the grammar,
// calc.d.y.ts for calc.y). Returns { code, map, errors, warnings }, each
// error or warning { message, file, line } with the line when the message
// has one.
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
  if (opts.declarations && !options.includes('-t')) options.push('-t');
  const r = generate(text, { fileName, options, files, esm: opts.format !== 'cjs' });

  const blocks = messageBlocks(r.stderr);
  const located = (b) => ({ message: b.message, file: b.file === undefined || b.file === fileName ? file : b.file, line: b.line });
  const errors = [];
  const warnings = [];
  if (r.status !== 0 && opts.allowConflicts && conflictsOnly(r, blocks)) {
    for (const b of blocks) warnings.push(located(b));
  } else if (r.status !== 0) {
    for (const b of blocks) errors.push(located(b));
    if (errors.length === 0) errors.push({ message: `vesk exited with status ${r.status}`, file, line: undefined });
  }
  let code = r.parser;
  let map = r.files[base + '.js.map'] ?? null;
  // A map handed to the bundler replaces the comment that names the map file.
  if (code !== null && map !== null) code = code.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
  if (code === null && errors.length === 0) errors.push({ message: 'vesk wrote no parser', file, line: undefined });
  const dts = r.files[base + '.d.ts'];
  if (opts.declarations && errors.length === 0 && dts !== undefined) writeIfChanged(declarationsName(file), dts);
  return { code, map, errors, warnings };
}

// "file:line: message", or the message with the file alone.
function formatError(e) {
  return e.line ? `${e.file}:${e.line}: ${e.message}` : `${e.file}: ${e.message}`;
}

module.exports = { wanted, compileGrammar, formatError };
