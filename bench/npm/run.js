#!/usr/bin/env node
'use strict';
// The npm package's speed and size against the native program, measured in
// one run: the whole command (Node's start included) on the ANSI C and the
// PostgreSQL grammars (and on the ANSI C one with -e, which the lean module
// hands over to the full one), the API's repeated call in one process, and
// the sizes of the tarball and of the two WebAssembly modules.
//
//   node bench/npm/run.js [--runs N] [--vesk NATIVE] [--package DIR]
//
// NATIVE defaults to $VESK, else build-bench/vesk, else build/vesk; DIR is an
// installed package (PROJECT/node_modules/vesk) or npm/ after npm/build.sh.

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');

const ROOT = path.join(__dirname, '..', '..');
const SHARED = path.join(ROOT, '..', 'shared', 'grammars');
const OWN = path.join(ROOT, 'tests', 'grammars');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 ? process.argv[i + 1] : fallback;
}

const runs = Number(option('--runs', '10'));
const native = path.resolve(
  option('--vesk', process.env.VESK || [path.join(ROOT, 'build-bench', 'vesk'), path.join(ROOT, 'build', 'vesk')].find((f) => fs.existsSync(f))),
);
const pkg = path.resolve(option('--package', path.join(ROOT, 'npm')));
const cli = path.join(pkg, 'bin', 'vesk.js');
if (!fs.existsSync(path.join(pkg, 'dist', 'vesk.wasm'))) {
  console.error(`bench/npm: no ${path.join(pkg, 'dist', 'vesk.wasm')}; run bash npm/build.sh first`);
  process.exit(2);
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// Wall time of one run of a command in a fresh directory holding g.y.
function timeRun(cmd, args, grammar) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-bench-npm-'));
  fs.copyFileSync(grammar, path.join(dir, 'g.y'));
  const t = process.hrtime.bigint();
  const r = spawnSync(cmd, [...args, 'g.y'], { cwd: dir, stdio: ['ignore', 'ignore', 'pipe'] });
  const ms = Number(process.hrtime.bigint() - t) / 1e6;
  fs.rmSync(dir, { recursive: true, force: true });
  if (r.status !== 0 && r.status !== 1) throw new Error(`${cmd} failed: ${r.stderr}`);
  return ms;
}

// The API's call, repeated in one process after a few warm-up calls.
function timeApi(grammar, options = []) {
  const script = `
    const { generate } = require(${JSON.stringify(pkg)});
    const text = require('fs').readFileSync(${JSON.stringify(grammar)});
    const options = ${JSON.stringify(options)};
    for (let i = 0; i < 3; i++) generate(text, { fileName: 'g.y', options });
    const times = [];
    for (let i = 0; i < ${runs}; i++) {
      const t = process.hrtime.bigint();
      generate(text, { fileName: 'g.y', options });
      times.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    console.log(JSON.stringify(times));`;
  const r = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(r.stderr);
  return median(JSON.parse(r.stdout));
}

// Each row: a name, the grammar, the options. The full module runs the
// first three (the lean one hands them over, see npm/lib/engine.js), the
// lean one the six-rule calculator.
const grammar = (name) => [path.join(SHARED, name), path.join(OWN, name)].find((f) => fs.existsSync(f));
const grammars = [
  ['c99', grammar('c99.y'), []],
  ['postgres', grammar('postgres.y'), []],
  ['c99 -e', grammar('c99.y'), ['-e']],
  ['calc', path.join(ROOT, 'npm', 'test', 'app', 'calc.y'), []],
].filter(([, f]) => f);

console.log(`npm package against ${native}, median of ${runs} runs (Node ${process.version})\n`);
console.log('| grammar | native | vesk command (node) | ratio | API call | ratio |');
console.log('|---|---|---|---|---|---|');
const figures = {};
for (const [name, file, options] of grammars) {
  const a = [];
  const b = [];
  timeRun(native, options, file);
  timeRun(process.execPath, [cli, ...options], file);
  for (let i = 0; i < runs; i++) {
    a.push(timeRun(native, options, file));
    b.push(timeRun(process.execPath, [cli, ...options], file));
  }
  const n = median(a);
  const c = median(b);
  const api = timeApi(file, options);
  figures[name] = { n, c, api };
  console.log(`| ${name} | ${n.toFixed(1)} ms | ${c.toFixed(1)} ms | ${(c / n).toFixed(2)} | ${api.toFixed(1)} ms | ${(api / n).toFixed(2)} |`);
}

const wasm = fs.readFileSync(path.join(pkg, 'dist', 'vesk.wasm'));
const glue = fs.readFileSync(path.join(pkg, 'dist', 'vesk-wasm.js'));
const full = fs.readFileSync(path.join(pkg, 'dist', 'vesk-full.wasm'));
const gz = (b) => zlib.gzipSync(b, { level: 9 }).length;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
let tarball = '';
const pack = spawnSync('npm', ['pack', '--dry-run', '--json'], { cwd: pkg, encoding: 'utf8' });
if (pack.status === 0) {
  const info = JSON.parse(pack.stdout)[0];
  tarball = `tarball ${kb(info.size)} (${kb(info.unpackedSize)} unpacked, ${info.entryCount} files); `;
}
console.log(
  `\n${tarball}vesk.wasm ${wasm.length} bytes, ${kb(wasm.length)} (${kb(gz(wasm))} gzipped); its glue ${kb(glue.length)} (${kb(gz(glue))} gzipped); ` +
    `vesk-full.wasm ${full.length} bytes, ${kb(full.length)} (${kb(gz(full))} gzipped), with a glue of its own`,
);

const targets = [['vesk.wasm under 150,000 bytes', wasm.length < 150000]];
if (figures.postgres) targets.push(['command on postgres within 3 x native', figures.postgres.c <= 3 * figures.postgres.n]);
if (figures.c99) {
  targets.push(['command on c99 under 150 ms', figures.c99.c < 150]);
  targets.push(['API call on c99 within 2 x native', figures.c99.api <= 2 * figures.c99.n]);
}
for (const [what, met] of targets) console.log(`${met ? 'met' : 'NOT met'}: ${what}`);
console.log(`${targets.filter(([, m]) => m).length} of ${targets.length} targets met`);
