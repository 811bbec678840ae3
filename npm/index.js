'use strict';
// The package's API: the generator run on a grammar held in memory
// (generate) or on files, as the command runs it (run).

const path = require('path');
const { runOnHost, runInMemory, outputName } = require('./lib/engine.js');

// "file:line: message" lines of standard error as records.
function diagnostics(stderr) {
  const out = [];
  for (const line of stderr.split('\n')) {
    const m = /^(.*?):(\d+): (.*)$/.exec(line);
    if (m) out.push({ file: m[1], line: Number(m[2]), message: m[3] });
  }
  return out;
}

function decode(files, binary) {
  if (binary) return files;
  const out = {};
  for (const [name, bytes] of Object.entries(files)) out[name] = bytes.toString('utf8');
  return out;
}

// What a value is, for a message that says what was expected instead.
function describe(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'an array';
  if (typeof value === 'object') return `an object (${Object.prototype.toString.call(value).slice(8, -1)})`;
  return `${typeof value} ${JSON.stringify(String(value)).slice(0, 40)}`;
}

function refuse(what, expected, value) {
  throw new TypeError(`vesk: ${what} must be ${expected}; got ${describe(value)}`);
}

// The contents of a file as the program takes them: a string or bytes (a
// Uint8Array, which a Buffer is, or an ArrayBuffer).
function contents(what, value) {
  if (typeof value === 'string' || value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  return refuse(what, 'a string, a Uint8Array (or Buffer) or an ArrayBuffer', value);
}

function stringList(what, value, example) {
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.some((v) => typeof v !== 'string')) {
    refuse(what, `an array of strings, such as ${example}`, value);
  }
  return value;
}

// A grammar's name in memory: relative to the run's folder and inside it,
// so that every name the run gives back is relative to that folder too.
function grammarName(value) {
  if (value === undefined) return 'grammar.y';
  if (typeof value !== 'string' || value === '' || value.includes('\0')) {
    refuse('generate(): fileName', "a file name, such as 'calc.y' or 'src/calc.y'", value);
  }
  const inside = !value.startsWith('/') && !path.posix.normalize(value).startsWith('../') &&
    path.posix.normalize(value) !== '..';
  if (!inside || value.endsWith('/')) {
    throw new Error(`vesk: generate(): fileName must name a file inside the run's folder, such as 'calc.y' or 'src/calc.y'; '${value}' is ${inside ? 'a folder' : 'outside it'}`);
  }
  return value;
}

/**
 * Generates a parser from grammar text without touching the disk.
 * options: fileName (default "grammar.y"), options (command-line options such
 * as ["-q", "-l"]), files (further inputs by name, e.g. a template), esm (use
 * the ES module template), binary (outputs as Buffers instead of strings).
 */
// Whether a run is best started in the full build of the program: -e and
// -t (as the plugins give them) are the full build's, a grammar text of
// over 8 KB has, as a rule, more rules than the lean build keeps (about 54
// bytes a rule in the ANSI C grammar), and one that names %lexer or
// %error_messages most likely declares one. Either build gives the same
// result (the lean one hands over whatever it cannot do), so a wrong guess
// costs time only.
function startsFull(text, args) {
  if (args.includes('-e') || args.includes('-t')) return true;
  const s = typeof text === 'string' ? text : Buffer.from(text.buffer, text.byteOffset, text.length).toString('latin1');
  return s.length > 8192 || /%lexer|%error_messages/.test(s);
}

function generate(grammar, opts = {}) {
  const text = contents('generate(): the grammar', grammar);
  if (opts === null || typeof opts !== 'object' || Array.isArray(opts)) {
    refuse('generate(): the options', "an object, such as { fileName: 'calc.y', options: ['-q'] }", opts);
  }
  const fileName = grammarName(opts.fileName);
  const args = [...stringList('generate(): options', opts.options, "['-q', '-l']")];
  const given = opts.files === undefined ? {} : opts.files;
  if (given === null || typeof given !== 'object' || Array.isArray(given)) {
    refuse('generate(): files', "an object of file names and contents, such as { 'calc.lt': text }", given);
  }
  const inputs = {};
  for (const [name, value] of Object.entries(given)) inputs[name] = contents(`generate(): files['${name}']`, value);
  if (opts.esm) {
    // -m for the declarations' export form, the ES module template by name.
    if (!args.includes('-m')) args.push('-m');
    if (!args.some((a) => /^[-+]T/.test(a) || /^T=/.test(a))) args.push('-T/vesk/veskpar-esm.js');
  }
  args.push(fileName);
  inputs[fileName] = text;
  const r = runInMemory(args, inputs, { start: startsFull(text, args) ? 'full' : 'lean' });
  // Every name the run gives back is relative to its folder and inside it:
  // an output that -o named elsewhere is refused, not handed back.
  for (const name of Object.keys(r.files)) {
    if (name.startsWith('/') || path.posix.normalize(name).startsWith('../')) {
      throw new Error(`vesk: generate(): every output must be inside the run's folder; '${name}' is outside it (see -o)`);
    }
  }
  const stderr = r.stderr.toString('utf8');
  const files = decode(r.files, opts.binary);
  // The parser file and the report, named as the program names them: the
  // grammar's name less its last extension, plus ".js" or ".out".
  const dot = fileName.lastIndexOf('.');
  const base = dot > fileName.lastIndexOf('/') ? fileName.slice(0, dot) : fileName;
  const output = (suffix) => files[outputName(base + suffix)] ?? null;
  return {
    status: r.status,
    stdout: opts.binary ? r.stdout : r.stdout.toString('utf8'),
    stderr: opts.binary ? r.stderr : stderr,
    diagnostics: diagnostics(stderr),
    files,
    parser: output('.js'),
    report: output('.out'),
  };
}

/**
 * Runs the program on the host's files exactly as the command line does,
 * with `args` the arguments after the program's name. options: cwd (the
 * directory the run takes names from), stdio ("pipe", the default, returns
 * both streams; "inherit" writes them to this process's streams as they come).
 */
function run(args, opts = {}) {
  stringList('run(): the arguments', args === undefined ? null : args, "['-q', 'calc.y']");
  if (opts === null || typeof opts !== 'object' || Array.isArray(opts)) {
    refuse('run(): the options', "an object, such as { cwd: 'src' }", opts);
  }
  if (opts.cwd !== undefined && typeof opts.cwd !== 'string') refuse('run(): cwd', 'a folder name', opts.cwd);
  if (opts.stdio !== undefined && opts.stdio !== 'pipe' && opts.stdio !== 'inherit') {
    refuse('run(): stdio', "'pipe' or 'inherit'", opts.stdio);
  }
  const inherit = opts.stdio === 'inherit';
  const sink = inherit ? (fd, bytes) => (fd === 1 ? process.stdout : process.stderr).write(bytes) : undefined;
  const r = runOnHost(args, { cwd: opts.cwd, sink });
  return {
    status: r.status,
    stdout: inherit ? '' : r.stdout.toString('utf8'),
    stderr: inherit ? '' : r.stderr.toString('utf8'),
  };
}

module.exports = { generate, run };
