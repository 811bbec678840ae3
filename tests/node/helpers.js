// Shared by the Node tests: finds the built program, generates parsers from
// grammar texts in fresh temporary directories and feeds them tokens.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const SOURCE_DIR = path.resolve(process.env.VESK_SOURCE_DIR || path.join(__dirname, '..', '..'));
const VESK = process.env.VESK_BINARY ? path.resolve(process.env.VESK_BINARY) : null;
// The templates as the build puts them beside the program.
const TEMPLATE_DIR = VESK ? path.dirname(VESK) : path.join(SOURCE_DIR, 'templates');
const TEMPLATES = {
  cjs: path.join(TEMPLATE_DIR, 'veskpar.js'),
  esm: path.join(TEMPLATE_DIR, 'veskpar-esm.js'),
};

function requireVesk() {
  if (VESK === null) throw new Error('set VESK_BINARY to the vesk program (ctest does)');
  return VESK;
}

function tempDir(tag) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `vesk-node-${tag}-`));
}

// Runs vesk in `cwd` with the arguments; returns { status, stdout, stderr }.
function runVesk(args, cwd) {
  const r = spawnSync(requireVesk(), args, { cwd, encoding: 'utf8' });
  if (r.error) throw r.error;
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// With VESK_SMALL=1 in the environment, generate() writes every parser in
// the small form (--small), so that the same tests show that form behaves
// alike; a test of what the small form leaves out skips there (`SMALL`).
const SMALL = process.env.VESK_SMALL === '1';

// Writes the grammar text as <dir>/<name>.y and generates its parser with
// the given template ('cjs', 'esm' or a path) and extra options.  Throws
// unless vesk succeeds (or `allowFailure` is set).  Returns the paths.
function generate(grammar, opts = {}) {
  const dir = opts.dir || tempDir(opts.tag || 'gen');
  const name = opts.name || 'gram';
  const y = path.join(dir, `${name}.y`);
  fs.writeFileSync(y, grammar);
  const args = [...(SMALL ? ['--small'] : []), ...(opts.flags || [])];
  const template = opts.template || 'cjs';
  args.push(`-T${TEMPLATES[template] || template}`);
  args.push(`${name}.y`);
  const r = runVesk(args, dir);
  if (r.status !== 0 && !opts.allowFailure) {
    throw new Error(`vesk ${args.join(' ')} failed with status ${r.status}:\n${r.stderr}`);
  }
  return { dir, y, js: path.join(dir, `${name}.js`), out: path.join(dir, `${name}.out`), ...r };
}

// With VESK_MINIFY=1 in the environment, build() minifies every parser it
// generates (compressed and with local names mangled) before loading it, so
// that the same tests show the parser does not depend on its own text.
const MINIFY = process.env.VESK_MINIFY === '1';
const TERSER = path.join(SOURCE_DIR, 'tests', 'node_modules', 'terser', 'bin', 'terser');

// Minifies a parser file in place with terser.
function minify(file) {
  if (!fs.existsSync(TERSER)) throw new Error(`no minifier: run npm ci in ${path.dirname(path.dirname(path.dirname(TERSER)))}`);
  const before = fs.statSync(file).size;
  const r = spawnSync(process.execPath, [TERSER, file, '--compress', '--mangle', '-o', file], { encoding: 'utf8' });
  if (r.error) throw r.error;
  if (r.status !== 0) throw new Error(`terser failed on ${file}:\n${r.stderr}`);
  if (fs.statSync(file).size >= before / 2) throw new Error(`${file} did not shrink: is it minified?`);
}

// Generates and loads a CommonJS parser from a grammar text.
function build(grammar, opts = {}) {
  const g = generate(grammar, opts);
  if (MINIFY) minify(g.js);
  return require(g.js);
}

// Feeds a parser the tokens of a string such as "ID=a PLUS ID=b" (a value
// after "=" that reads as a number is passed as a number; without "=" the
// value is the token's name), then the end of input unless `end` is false.
// Returns what the last call returned.
function feed(parser, text, extra, end = true) {
  const P = parser.constructor;
  let last;
  for (const word of text.split(/\s+/).filter(Boolean)) {
    const eq = word.indexOf('=');
    const name = eq < 0 ? word : word.slice(0, eq);
    const raw = eq < 0 ? name : word.slice(eq + 1);
    if (typeof P[name] !== 'number') throw new Error(`no token ${name}`);
    const value = raw !== '' && !isNaN(Number(raw)) ? Number(raw) : raw;
    last = parser.parse(P[name], value, extra);
  }
  if (end) last = parser.parse(0, undefined, extra);
  return last;
}

// The message and the expected tokens of the parser's own SyntaxError as
// the form under test gives them: the small form names no expected tokens.
function ownMessage(message) {
  return SMALL ? message.replace(/, expected .*$/, '') : message;
}
function ownExpected(names) {
  return SMALL ? undefined : names;
}

// Runs `node --check` on a file; ES modules are checked as .mjs files.
function nodeCheck(file, asModule = false) {
  let target = file;
  if (asModule && !file.endsWith('.mjs')) {
    target = file.replace(/\.js$/, '') + '.check.mjs';
    fs.copyFileSync(file, target);
  }
  const r = spawnSync(process.execPath, ['--check', target], { encoding: 'utf8' });
  if (target !== file) fs.rmSync(target, { force: true });
  return { ok: r.status === 0, stderr: r.stderr };
}

// The `skip` option of a test that needs what node alone does not bring (an
// npm module of tests/package.json, installed by `npm ci` in tests/): false
// when it is `present`, else the reason, except with CI=true, where the
// test file fails at once instead of skipping.
function skipUnless(present, why) {
  if (present) return false;
  if (process.env.CI === 'true') throw new Error(`${why}; CI=true needs it`);
  return why;
}

module.exports = { SOURCE_DIR, VESK, TEMPLATES, MINIFY, SMALL, ownMessage, ownExpected, tempDir, runVesk, generate, minify, build, feed, nodeCheck, skipUnless };
