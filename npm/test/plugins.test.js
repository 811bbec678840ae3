'use strict';
// Each bundler builds a small app that imports a grammar through the
// package's plugin (or loader), and the bundle runs in Node; a grammar with
// an error fails the build with the grammar file and line.
//   VESK_PROJECT=<project with the package installed> node --test plugins.test.js

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync, spawnSync } = require('child_process');
const { createRequire } = require('module');

const PROJECT = process.env.VESK_PROJECT;
if (!PROJECT) throw new Error('set VESK_PROJECT to a project where the package is installed');
// The package as that project sees it: through its exports.
const projectRequire = createRequire(path.join(PROJECT, 'package.json'));
const pkg = (sub) => projectRequire(`vesk/${sub}`);
const APP = path.join(__dirname, 'app', 'main.js');
const BAD = path.join(__dirname, 'bad', 'main.js');
const BAD_GRAMMAR = path.join(__dirname, 'bad', 'calc.y');
const CONFLICT = path.join(__dirname, 'conflict', 'main.js');
const RR = path.join(__dirname, 'conflict', 'rr.js');
const RR_GRAMMAR = path.join(__dirname, 'conflict', 'rr.y');
const MAPS = path.join(__dirname, 'maps', 'main.js');
// Source maps need a generator with -M.
const hasMaps = projectRequire('vesk').generate('s ::= A.', { options: ['-q', '-M'] }).status === 0;

function outDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-bundle-'));
}

// Runs the bundle on expressions whose values follow from the grammar's
// precedences: TIMES binds tighter than PLUS and MINUS, which group left.
function checkBundle(file) {
  for (const [input, value] of [['2*(3+4)-1', '13'], ['1+2*3', '7'], ['10-4-3', '3'], ['42', '42']]) {
    assert.strictEqual(execFileSync(process.execPath, [file, input], { encoding: 'utf8' }).trim(), value, input);
  }
}

// The error of the bad grammar: its path and line 4 are in what the bundler reports.
function checkError(text) {
  assert.match(text, /Illegal character on RHS of rule: "9lives"/);
  assert.ok(text.includes(BAD_GRAMMAR) || text.includes(path.relative(process.cwd(), BAD_GRAMMAR)), text);
  assert.match(text, /\b4\b/);
}

const bundlers = {
  async rollup(entry, dir, opts) {
    const { rollup } = require('rollup');
    const bundle = await rollup({ input: entry, plugins: [pkg('rollup')(opts)], onwarn() {} });
    await bundle.write({ file: path.join(dir, 'main.mjs'), format: 'es', sourcemap: true });
    return path.join(dir, 'main.mjs');
  },
  async vite(entry, dir, opts) {
    const { build } = await import('vite');
    await build({
      configFile: false,
      logLevel: 'silent',
      root: path.dirname(entry),
      plugins: [pkg('vite')(opts)],
      build: {
        outDir: dir,
        emptyOutDir: true,
        minify: false,
        sourcemap: true,
        lib: { entry, formats: ['es'], fileName: () => 'main.mjs' },
      },
    });
    return path.join(dir, 'main.mjs');
  },
  async esbuild(entry, dir, opts) {
    const esbuild = require('esbuild');
    await esbuild.build({
      entryPoints: [entry],
      bundle: true,
      platform: 'node',
      format: 'esm',
      outfile: path.join(dir, 'main.mjs'),
      plugins: [pkg('esbuild')(opts)],
      logLevel: 'silent',
      sourcemap: true,
    });
    return path.join(dir, 'main.mjs');
  },
  async webpack(entry, dir, opts) {
    const webpack = require('webpack');
    const stats = await new Promise((resolve, reject) =>
      webpack(
        {
          mode: 'none',
          devtool: 'source-map',
          target: 'node',
          entry,
          output: { path: dir, filename: 'main.js' },
          module: { rules: [{ test: /\.y$/, loader: projectRequire.resolve('vesk/webpack'), options: opts }] },
        },
        (err, s) => (err ? reject(err) : resolve(s)),
      ),
    );
    if (stats.hasErrors()) throw new Error(stats.toJson().errors.map((e) => e.message).join('\n'));
    return path.join(dir, 'main.js');
  },
};

for (const [name, bundle] of Object.entries(bundlers)) {
  test(`${name} builds an app that imports a grammar, and the app runs`, async () => {
    const dir = outDir();
    checkBundle(await bundle(APP, dir));
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test(`${name} reports a grammar error with its file and line`, async () => {
    const dir = outDir();
    await assert.rejects(bundle(BAD, dir), (e) => {
      const loc = e.loc ? ` ${e.loc.file}:${e.loc.line}` : '';
      const located = (e.errors || []).map((x) => (x.location ? ` ${x.location.file}:${x.location.line}` : '')).join('');
      checkError(`${e.message}${loc}${located}`);
      return true;
    });
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test(`${name} bundles the grammar's source map: a throwing action's stack names the grammar line`, { skip: !hasMaps && 'the generator has no -M' }, async () => {
    const dir = outDir();
    const file = await bundle(MAPS, dir, { options: ['-M'] });
    assert.strictEqual(execFileSync(process.execPath, [file, '12'], { encoding: 'utf8' }).trim(), '12');
    const r = spawnSync(process.execPath, ['--enable-source-maps', file, '13'], { encoding: 'utf8' });
    assert.notStrictEqual(r.status, 0);
    assert.match(r.stderr, /unlucky number/);
    assert.match(r.stderr, /calc\.y:5\b/, r.stderr);
    fs.rmSync(dir, { recursive: true, force: true });
  });

  test(`${name} fails on conflicts, and with allowConflicts builds a parser that resolves them`, async () => {
    const dir = outDir();
    await assert.rejects(bundle(CONFLICT, dir), /1 parsing conflicts\./);
    // A run that stopped at conflicts alone, also when -e explains them and
    // when a reduce-reduce conflict leaves a rule never reduced.
    for (const [entry, options] of [[CONFLICT, []], [CONFLICT, ['-e']], [RR, []], [RR, ['-e']]]) {
      const file = await bundle(entry, dir, { allowConflicts: true, options });
      assert.strictEqual(execFileSync(process.execPath, [file], { encoding: 'utf8' }).trim(), '9', `${entry} ${options}`);
    }
    // A grammar error is no conflict.
    await assert.rejects(bundle(BAD, dir, { allowConflicts: true }), /9lives/);
    fs.rmSync(dir, { recursive: true, force: true });
  });
}

test('esbuild: an include function picks grammar files of any name', async () => {
  const dir = outDir();
  const src = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-include-'));
  fs.copyFileSync(path.join(path.dirname(APP), 'calc.y'), path.join(src, 'calc.grammar'));
  const entry = path.join(src, 'main.js');
  fs.writeFileSync(entry, fs.readFileSync(APP, 'utf8').split('./calc.y').join('./calc.grammar'));
  checkBundle(await bundlers.esbuild(entry, dir, { include: (f) => f.endsWith('.grammar') }));
  fs.rmSync(src, { recursive: true, force: true });
  fs.rmSync(dir, { recursive: true, force: true });
});

test('esbuild: with -e each message is one error, each conflict with its explanation whole', async () => {
  const dir = outDir();
  await assert.rejects(bundlers.esbuild(RR, dir, { options: ['-e'] }), (e) => {
    const errors = e.errors.map((x) => [x.location && x.location.line ? x.location.line : null, x.text.split('\n')]);
    // rr.y: rule 9 never reduced; the shift-reduce conflict of rule 1
    // (line 6) on MINUS, the reduce-reduce ones on $ and MINUS (line 9);
    // the summary and the count. esbuild orders them its own way.
    const heads = (list) => list.map(([line, text]) => `${line}: ${text}`).sort();
    assert.deepStrictEqual(heads(errors.map(([line, lines]) => [line, lines[0]])), heads([
      [9, 'This rule can not be reduced.'],
      [6, 'conflict in state 3 on MINUS (shift/reduce): the grammar is ambiguous'],
      [9, 'conflict in state 5 (not in the report) on $ (reduce/reduce): the grammar is ambiguous'],
      [9, 'conflict in state 5 (not in the report) on MINUS (reduce/reduce): the grammar is ambiguous'],
      [null, '3 conflicts: 3 ambiguous, 0 need more lookahead, 0 LALR merges; 2 causes'],
      [null, '3 parsing conflicts.'],
    ]));
    const conflicts = errors.filter(([, lines]) => lines[0].startsWith('conflict in state'));
    assert.strictEqual(conflicts.length, 3);
    for (const [, lines] of conflicts) {
      assert.ok(lines.length > 2 && lines.slice(1).every((l) => l.startsWith('  ')), lines.join('\n'));
      assert.match(lines[lines.length - 1], /^ {2}Vesk keeps the (shift|reduce by rule 2): the parser builds the first tree\.$/);
    }
    assert.ok(e.errors.every((x) => path.resolve(x.location.file) === RR_GRAMMAR));
    return true;
  });
  fs.rmSync(dir, { recursive: true, force: true });
});
