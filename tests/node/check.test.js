// Every parser generated from the grammars of the golden cases and of the
// examples is valid JavaScript, with both driver templates and the tests'
// small driver, with and without line directives, and in the small form
// (--small); with the minifier installed, none of them reads a name that
// it does not declare (a part of the template kept without a part it needs).
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { SOURCE_DIR, TEMPLATES, tempDir, runVesk, nodeCheck } = require('./helpers');

const TERSER_DIR = path.join(SOURCE_DIR, 'tests', 'node_modules', 'terser');
const terser = fs.existsSync(TERSER_DIR) ? require(TERSER_DIR) : null;

const GOLDEN = path.join(SOURCE_DIR, 'tests', 'golden');
const EXAMPLES = path.join(SOURCE_DIR, 'examples');
const KINDS = { ...TEMPLATES, mini: path.join(SOURCE_DIR, 'tests', 'templates', 'mini.js') };
const FLAG_SETS = [[], ['-l']];
// Each template and flag set, and the small form with the two real templates.
const RUN_LIST = [
  ...Object.entries(KINDS).flatMap(([kind, template]) => FLAG_SETS.map((flags) => ({ kind, template, flags }))),
  ...['cjs', 'esm'].map((kind) => ({ kind, template: KINDS[kind], flags: ['--small'] })),
];

// The names of the template's own (all begin with "yy" or "YY") that a
// parser file reads without declaring them; the grammars' code may read
// names of their own.
async function undeclared(file, asModule) {
  if (terser === null) return [];
  const r = await terser.minify(fs.readFileSync(file, 'utf8'),
    { compress: false, mangle: false, module: asModule, output: { ast: true, code: false } });
  r.ast.figure_out_scope();
  return [...r.ast.globals.keys()].filter((n) => /^yy/i.test(n));
}

function subdirs(dir) {
  return fs.readdirSync(dir).map((n) => path.join(dir, n)).filter((p) => fs.statSync(p).isDirectory()).sort();
}

// The grammar files of a case or example directory.
function grammars(dir) {
  return fs.readdirSync(dir).filter((n) => n.endsWith('.y')).map((n) => path.join(dir, n));
}

// Generates a grammar's parser with each template and flag set and checks
// each file that vesk writes. Returns the problems and how many parser
// files were checked (a grammar that vesk refuses writes none).
async function checkGrammar(y) {
  const problems = [];
  let checked = 0;
  for (const { kind, template, flags } of RUN_LIST) {
    {
      const work = tempDir('check');
      const base = path.basename(y);
      fs.copyFileSync(y, path.join(work, base));
      for (const m of fs.readdirSync(path.dirname(y)).filter((n) => n.endsWith('.messages'))) {
        fs.copyFileSync(path.join(path.dirname(y), m), path.join(work, m));
      }
      runVesk([...flags, '-q', `-T${template}`, base], work);
      const js = path.join(work, base.replace(/\.[^.]*$/, '') + '.js');
      if (fs.existsSync(js)) {
        checked++;
        const r = nodeCheck(js, kind === 'esm');
        if (!r.ok) problems.push(`${y} (${kind} ${flags.join(' ')}):\n${r.stderr}`);
        const names = r.ok && kind !== 'mini' ? await undeclared(js, kind === 'esm') : [];
        if (names.length > 0) problems.push(`${y} (${kind} ${flags.join(' ')}): undeclared ${names.join(', ')}`);
      }
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  return { problems, checked };
}

const RUNS = RUN_LIST.length;

// A golden case that expects a clean run has a valid grammar, which must
// give a parser whatever its own command line did with it (-g, -x, ...).
function expectsCleanRun(dir) {
  // A case that updates its messages file starts from one the grammar no
  // longer fits, so a plain run of that grammar fails until the update.
  if (/--update-errors/.test(fs.readFileSync(path.join(dir, 'args'), 'utf8'))) return false;
  const status = path.join(dir, 'status');
  return !fs.existsSync(status) || Number(fs.readFileSync(status, 'utf8')) === 0;
}

test('parsers of the golden cases pass node --check', async () => {
  const problems = [];
  const missing = [];
  let checked = 0;
  for (const dir of subdirs(GOLDEN)) {
    for (const y of grammars(dir)) {
      const r = await checkGrammar(y);
      problems.push(...r.problems);
      checked += r.checked;
      if (expectsCleanRun(dir) && r.checked !== RUNS) missing.push(`${y}: ${r.checked} of ${RUNS} parsers written`);
    }
  }
  assert.deepEqual(problems, []);
  assert.deepEqual(missing, []);
  assert.ok(checked > 0, 'no parser was written for any golden grammar');
});

test('parsers of the examples pass node --check', async () => {
  const problems = [];
  const missing = [];
  for (const dir of subdirs(EXAMPLES)) {
    for (const y of grammars(dir)) {
      const r = await checkGrammar(y);
      problems.push(...r.problems);
      if (r.checked !== RUNS) missing.push(`${y}: ${r.checked} of ${RUNS} parsers written`);
    }
  }
  assert.deepEqual(problems, []);
  assert.deepEqual(missing, []);
  assert.ok(subdirs(EXAMPLES).length > 0, 'no example found');
});
