// Finding the default templates however vesk is run: installed under a
// prefix with `cmake --install` and run by absolute path, by relative path,
// through PATH and through a symbolic link in another directory, and the
// build tree's program through a link.  Each run is made from a directory
// without templates and its parser is loaded and run.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { VESK, tempDir } = require('./helpers');

const CMAKE = process.env.VESK_CMAKE;
const BUILD_DIR = process.env.VESK_BUILD_DIR;

const SUM = `
%name Sum
%left PLUS.
total(T) ::= expr(E). { T = E; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= NUM(N). { A = N; }
`;

// Runs `program` (or the path that a function of the directory gives) with
// the arguments in a fresh directory holding gram.y; returns the run and the
// written parser's text.
function runIn(program, args, env = {}) {
  const cwd = tempDir('install-run');
  fs.writeFileSync(path.join(cwd, 'gram.y'), SUM);
  if (typeof program === 'function') program = program(cwd);
  const r = spawnSync(program, [...args, 'gram.y'], {
    cwd, encoding: 'utf8', env: { ...process.env, ...env },
  });
  const js = path.join(cwd, 'gram.js');
  return { cwd, status: r.status, stderr: r.stderr, text: fs.existsSync(js) ? fs.readFileSync(js, 'utf8') : '' };
}

function checkCommonJs(run, how) {
  assert.deepEqual([run.status, run.stderr], [0, ''], how);
  const Sum = require(path.join(run.cwd, 'gram.js'));
  const p = new Sum();
  p.parse(Sum.NUM, 40);
  p.parse(Sum.PLUS);
  p.parse(Sum.NUM, 2);
  assert.equal(p.parse(0), 42, how);
}

function checkEsModule(run, how) {
  assert.deepEqual([run.status, run.stderr], [0, ''], how);
  assert.match(run.text, /^export default Sum;$/m, how);
  fs.renameSync(path.join(run.cwd, 'gram.js'), path.join(run.cwd, 'gram.mjs'));
  const main = path.join(run.cwd, 'main.mjs');
  fs.writeFileSync(main, "import Sum from './gram.mjs';\nconst p = new Sum();\n" +
    'p.parse(Sum.NUM, 1); p.parse(Sum.PLUS); p.parse(Sum.NUM, 2);\nconsole.log(p.parse(0));\n');
  const r = spawnSync(process.execPath, [main], { encoding: 'utf8' });
  assert.equal(r.stdout.trim(), '3', how + r.stderr);
}

test('an installed vesk finds its templates by every way of running it', { skip: !CMAKE || !BUILD_DIR }, () => {
  const prefix = tempDir('install-prefix');
  const inst = spawnSync(CMAKE, ['--install', BUILD_DIR, '--prefix', prefix], { encoding: 'utf8' });
  assert.equal(inst.status, 0, inst.stderr);
  const bin = path.join(prefix, 'bin', 'vesk');
  assert.ok(fs.existsSync(path.join(prefix, 'share', 'vesk', 'veskpar.js')));
  assert.ok(!fs.existsSync(path.join(prefix, 'bin', 'veskpar.js')), 'templates live in the data directory');

  const links = tempDir('install-links');
  fs.symlinkSync(bin, path.join(links, 'vesk'));
  const ways = [
    ['absolute path', (args) => runIn(bin, args)],
    ['relative path', (args) => runIn((cwd) => path.relative(cwd, bin), args)],
    ['through PATH', (args) => runIn('vesk', args, { PATH: `${path.dirname(bin)}:${process.env.PATH}` })],
    ['through a symbolic link', (args) => runIn(path.join(links, 'vesk'), args)],
    ['through a link on PATH', (args) => runIn('vesk', args, { PATH: `${links}:${process.env.PATH}` })],
  ];
  for (const [how, run] of ways) {
    checkCommonJs(run([]), how);
    checkEsModule(run(['-m']), `${how}, -m`);
  }
});

test('the build tree\'s program run through a link finds the templates beside it', () => {
  const links = tempDir('build-links');
  const link = path.join(links, 'vesk');
  fs.symlinkSync(VESK, link);
  checkCommonJs(runIn(link, []), 'link to the build tree');
  checkEsModule(runIn(link, ['-m']), 'link to the build tree, -m');
});

test('-T still wins over -m, and a missing ES module template is named', () => {
  const mine = path.join(tempDir('own-template'), 'mine.js');
  fs.copyFileSync(path.join(path.dirname(VESK), 'veskpar.js'), mine);
  const run = runIn(VESK, ['-m', `-T${mine}`]);
  checkCommonJs(run, '-m with -T');
  // A copy of the program alone in a directory has no template anywhere.
  const lone = path.join(tempDir('lone'), 'vesk');
  fs.copyFileSync(VESK, lone);
  fs.chmodSync(lone, 0o755);
  const bad = runIn(lone, ['-m']);
  assert.equal(bad.status, 1);
  // The note says where the search went: the program's folder is named once.
  const dir = fs.realpathSync(path.dirname(lone));
  assert.equal(bad.stderr, 'Can\'t open the template file "veskpar-esm.js".\n' +
    `note: looked for "gram.lt", then for "veskpar-esm.js" in the current folder, ${path.dirname(lone)} ` +
    `and ${dir}/../share/vesk; name a template with -T.\n`);
});
