'use strict';
// The package's API: the generator run on a grammar held in memory
// (generate) or on files, as the command runs it (run).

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

/**
 * Generates a parser from grammar text without touching the disk.
 * options: fileName (default "grammar.y"), options (command-line options such
 * as ["-q", "-l"]), files (further inputs by name, e.g. a template), esm (use
 * the ES module template), binary (outputs as Buffers instead of strings).
 */
function generate(grammar, opts = {}) {
  const fileName = opts.fileName || 'grammar.y';
  const args = [...(opts.options || [])];
  if (opts.esm && !args.some((a) => /^[-+]T/.test(a) || /^T=/.test(a))) args.push('-T/vesk/veskpar-esm.js');
  args.push(fileName);
  const inputs = { ...(opts.files || {}), [fileName]: grammar };
  const r = runInMemory(args, inputs);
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
