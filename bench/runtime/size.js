// The generated parsers' sizes for the web: each file as written, minified
// (terser -c -m, the minifier of tests/node_modules) and then gzipped
// (level 9), Vesk's default and small (--small) forms beside Jison's, on the
// benchmark's arithmetic and JSON token grammars.
//   node bench/runtime/size.js [--speed]   # VESK=/path/to/vesk to use another binary
// --speed also times the small form against the default one on the runtime
// benchmark's token workloads, alternating run by run in one process.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { OUT, vesk, vesk_generate, jison_generate } = require('./build.js');

const ROOT = path.join(__dirname, '..', '..');
const TERSER = path.join(ROOT, 'tests', 'node_modules', 'terser', 'bin', 'terser');
const GRAMMARS = path.join(__dirname, 'grammars');

function minified(file) {
  const r = spawnSync(process.execPath, [TERSER, file, '-c', '-m'], { encoding: 'utf8', maxBuffer: 1 << 28 });
  if (r.status !== 0) throw new Error(`terser ${file} failed:\n${r.stderr}`);
  return r.stdout;
}

// gzip -9 itself, as the figures of the issue were taken; zlib's level 9
// (what a web server's compression gives) differs by a few bytes.
function gzipped(text) {
  const r = spawnSync('gzip', ['-9', '-c'], { input: text, maxBuffer: 1 << 28 });
  return r.status === 0 ? r.stdout.length : null;
}

function sizes(file) {
  const text = fs.readFileSync(file, 'utf8');
  const min = minified(file);
  return { raw: Buffer.byteLength(text), min: Buffer.byteLength(min), gz: gzipped(min), zlib: zlib.gzipSync(min, { level: 9 }).length };
}

function main() {
  if (!fs.existsSync(TERSER)) throw new Error('no minifier: run npm ci in tests/');
  const bin = vesk();
  const dir = path.join(OUT, 'size');
  fs.mkdirSync(dir, { recursive: true });
  const rows = [];
  for (const [label, y, jison] of [['arithmetic', 'arith.y', 'arith.jison'], ['JSON (tokens)', 'json.y', 'json.jison']]) {
    const base = path.basename(y, '.y');
    const full = vesk_generate(bin, path.join(GRAMMARS, y), `${base}-full`, dir);
    // The small form: the same run with --small.
    const copy = path.join(dir, `${base}-small.y`);
    fs.copyFileSync(path.join(GRAMMARS, y), copy);
    const r = spawnSync(bin, ['-q', '--small', `-T${path.join(ROOT, 'templates', 'veskpar.js')}`, `${base}-small.y`], { cwd: dir, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`vesk --small ${y} failed:\n${r.stderr}`);
    const small = path.join(dir, `${base}-small.js`);
    const j = jison_generate(path.join(GRAMMARS, jison), `size-jison-${base}`);
    rows.push([label, sizes(full), sizes(small), sizes(j)]);
  }
  console.log('| grammar | form | raw | minified | + gzip -9 | / Jison\'s | + zlib 9 | / Jison\'s |');
  console.log('|---|---|---:|---:|---:|---:|---:|---:|');
  const ratio = (a, b) => (a && b ? (a / b).toFixed(3) : '-');
  for (const [label, full, small, jison] of rows) {
    for (const [form, s] of [['vesk', full], ['vesk --small', small], ['Jison', jison]]) {
      console.log(`| ${label} | ${form} | ${s.raw} | ${s.min} | ${s.gz ?? '-'} | ${ratio(s.gz, jison.gz)} | ` +
        `${s.zlib} | ${ratio(s.zlib, jison.zlib)} |`);
    }
  }
}

// The best of `runs` runs of each parser of `files` on a workload, the
// parsers alternating; returns the best times in ms.
function race(workload, files, runs) {
  const { loaders } = require('./workloads.js');
  const { A_NAMES, J_NAMES } = require('./data.js');
  const w = loaders[workload]();
  const names = workload === 'arith' ? A_NAMES : J_NAMES;
  const fns = files.map((file) => {
    const Parser = require(file);
    const parser = new Parser();
    const codes = Uint8Array.from(w.kinds, (k) => Parser[names[k]]);
    return () => {
      for (let i = 0; i < w.count; i++) parser.parse(codes[i], w.values[i]);
      return parser.parse(0);
    };
  });
  const best = fns.map(() => Infinity);
  for (let i = 0; i < runs; i++) {
    fns.forEach((fn, k) => {
      const t0 = process.hrtime.bigint();
      w.check(fn());
      best[k] = Math.min(best[k], Number(process.hrtime.bigint() - t0) / 1e6);
    });
  }
  return best;
}

main();
if (process.argv.includes('--speed')) {
  const dir = path.join(OUT, 'size');
  console.log('\n| workload | default ms | --small ms | small / default time |\n|---|---:|---:|---:|');
  for (const [wl, base] of [['arith', 'arith'], ['json', 'json']]) {
    const [full, small] = race(wl, [path.join(dir, `${base}-full.js`), path.join(dir, `${base}-small.js`)], 15);
    console.log(`| ${wl} tokens | ${full.toFixed(1)} | ${small.toFixed(1)} | ${(small / full).toFixed(2)} |`);
  }
}
