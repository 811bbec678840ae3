#!/usr/bin/env node
// Checks that an optimised vesk writes exactly what a reference vesk writes:
// runs a binary over every golden case (tests/golden/*/, with the case's own
// command line) and every benchmark and example grammar (c99, the synthetic
// grammars of the generator benchmark, bench/runtime/grammars/*.y,
// examples/*/*.y, each with several option sets), and keeps every file the run
// leaves (.js, .out, ...) with its standard output, standard error and exit
// status.
//
//   node bench/check-outputs.js REF_VESK NEW_VESK    run both now and compare
//   node bench/check-outputs.js --record DIR VESK    keep one binary's outputs in DIR
//   node bench/check-outputs.js --compare DIR VESK   compare a binary against DIR
//
// Exit status 0 when every output is byte-identical, 1 otherwise (the first
// differences are listed). Both sides read the same template: the one the
// golden case names, else the tree's templates/veskpar.js as it was when
// --record ran (a copy is kept in DIR), so only the binary differs.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const BENCH = __dirname;
const ROOT = path.join(BENCH, '..');
const SHARED = path.join(ROOT, '..', 'shared', 'grammars');
const GOLDEN = path.join(ROOT, 'tests', 'golden');
const CONTROL = new Set(['args', 'stdout', 'stderr', 'status', 'absent', 'expect']);

// Option sets for the benchmark and example grammars: the default run, no
// compression, no state sorting, basis-only report with precedence-resolved
// conflicts and no line directives, statistics.
const OPTION_SETS = [[], ['-c'], ['-r'], ['-b', '-p', '-l'], ['-s'], ['-c', '-r', '-q']];
const SYNTH_SIZES = [[500, 100], [1000, 200], [2000, 300], [3000, 500], [6000, 800]];

function splitArgs(line) {
  const words = [];
  const re = /"([^"]*)"|(\S+)/g;
  let m;
  while ((m = re.exec(line)) !== null) words.push(m[1] !== undefined ? m[1] : m[2]);
  return words.map((w) => w.split('@SOURCE_DIR@').join(ROOT));
}

// Every case: a name, the files to lay out in the work directory, the arguments.
function cases(template) {
  const list = [];
  if (fs.existsSync(GOLDEN)) {
    for (const name of fs.readdirSync(GOLDEN).sort()) {
      const dir = path.join(GOLDEN, name);
      const argsFile = path.join(dir, 'args');
      if (!fs.statSync(dir).isDirectory() || !fs.existsSync(argsFile)) continue;
      const files = fs.readdirSync(dir).filter((f) => !CONTROL.has(f)).map((f) => [path.join(dir, f), f]);
      list.push({ name: `golden/${name}`, files, args: splitArgs(fs.readFileSync(argsFile, 'utf8').split('\n')[0]) });
    }
  }
  const grammars = [];
  if (fs.existsSync(path.join(SHARED, 'c99.y'))) grammars.push(['c99', path.join(SHARED, 'c99.y')]);
  const synthDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-synth-'));
  for (const [r, t] of SYNTH_SIZES) {
    const out = path.join(synthDir, `synth-${r}-${t}`);
    const s = spawnSync(process.execPath, [path.join(BENCH, 'gen', 'synth.js'), '--rules', String(r),
      '--terminals', String(t), '--seed', '1', '--out', out], { encoding: 'utf8' });
    if (s.status === 0) grammars.push([`synth-${r}-${t}`, `${out}.y`]);
  }
  for (const f of fs.readdirSync(path.join(BENCH, 'runtime', 'grammars')).sort()) {
    if (f.endsWith('.y')) grammars.push([`runtime-${f.slice(0, -2)}`, path.join(BENCH, 'runtime', 'grammars', f)]);
  }
  const examples = path.join(ROOT, 'examples');
  if (fs.existsSync(examples)) {
    for (const ex of fs.readdirSync(examples).sort()) {
      const dir = path.join(examples, ex);
      if (!fs.statSync(dir).isDirectory()) continue;
      for (const f of fs.readdirSync(dir).sort()) {
        if (f.endsWith('.y')) grammars.push([`example-${ex}-${f.slice(0, -2)}`, path.join(dir, f)]);
      }
    }
  }
  for (const [name, file] of grammars) {
    for (const opts of OPTION_SETS) {
      list.push({
        name: `${name}${opts.length ? ' ' + opts.join(' ') : ''}`,
        files: [[file, 'g.y']],
        args: [...opts, `-T${template}`, 'g.y'],
      });
    }
  }
  return { list, cleanup: () => fs.rmSync(synthDir, { recursive: true, force: true }) };
}

// Runs every case with one binary into DIR/<n>/: the files left behind, and
// the files stdout, stderr and status.
function record(vesk, dir, list) {
  fs.mkdirSync(dir, { recursive: true });
  const index = [];
  list.forEach((c) => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-'));
    for (const [from, to] of c.files) fs.cpSync(from, path.join(work, to), { recursive: true });
    const r = spawnSync(path.resolve(vesk), c.args, { cwd: work, maxBuffer: 1 << 30, timeout: 600000 });
    const keep = path.join(dir, keyOf(c.name));
    fs.rmSync(keep, { recursive: true, force: true });
    fs.cpSync(work, path.join(keep, 'files'), { recursive: true });
    fs.writeFileSync(path.join(keep, 'stdout'), r.stdout || '');
    fs.writeFileSync(path.join(keep, 'stderr'), r.stderr || '');
    fs.writeFileSync(path.join(keep, 'status'), `${r.status} ${r.signal || ''}\n`);
    fs.rmSync(work, { recursive: true, force: true });
    index.push(c.name);
  });
  fs.writeFileSync(path.join(dir, 'index.txt'), index.join('\n') + '\n');
  return index.length;
}

// The directory name of a case.
function keyOf(name) {
  return name.replace(/[^A-Za-z0-9_.-]+/g, '_');
}

function listFiles(dir, base = dir) {
  if (!fs.existsSync(dir)) return [];
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...listFiles(p, base));
    else out.push(path.relative(base, p));
  }
  return out.sort();
}

// Compares two recorded directories; returns the list of differences.
function compare(a, b) {
  const names = fs.readFileSync(path.join(a, 'index.txt'), 'utf8').trim().split('\n');
  const namesB = new Set(fs.readFileSync(path.join(b, 'index.txt'), 'utf8').trim().split('\n'));
  const diffs = [];
  for (const n of names) if (!namesB.has(n)) diffs.push(`${n}: case missing from the second run (the tree changed?)`);
  names.filter((n) => namesB.has(n)).forEach((name) => {
    const da = path.join(a, keyOf(name));
    const db = path.join(b, keyOf(name));
    const fa = listFiles(da);
    const fb = listFiles(db);
    for (const f of new Set([...fa, ...fb])) {
      const pa = path.join(da, f);
      const pb = path.join(db, f);
      if (!fs.existsSync(pa) || !fs.existsSync(pb)) {
        diffs.push(`${name}: ${f} written by only one binary`);
      } else {
        const x = fs.readFileSync(pa);
        const y = fs.readFileSync(pb);
        if (!x.equals(y)) {
          let k = 0;
          while (k < x.length && k < y.length && x[k] === y[k]) k++;
          const line = x.subarray(0, k).toString('latin1').split('\n').length;
          diffs.push(`${name}: ${f.replace(/^files\//, '')} differs from line ${line}`);
        }
      }
    }
  });
  return diffs;
}

function finish(diffs, n) {
  if (diffs.length === 0) {
    console.log(`check-outputs: ${n} runs, all outputs identical`);
    return 0;
  }
  console.log(`check-outputs: ${diffs.length} differences in ${n} runs`);
  for (const d of diffs.slice(0, 40)) console.log('  ' + d);
  if (diffs.length > 40) console.log(`  ... and ${diffs.length - 40} more`);
  return 1;
}

function main(argv) {
  const usage = 'usage: check-outputs.js REF_VESK NEW_VESK | --record DIR VESK | --compare DIR VESK';
  const treeTemplate = path.join(ROOT, 'templates', 'veskpar.js');
  if (argv[0] === '--record' && argv.length === 3) {
    const dir = path.resolve(argv[1]);
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(treeTemplate, path.join(dir, 'veskpar.js'));
    const { list, cleanup } = cases(path.join(dir, 'veskpar.js'));
    const n = record(argv[2], path.join(dir, 'ref'), list);
    cleanup();
    console.log(`check-outputs: recorded ${n} runs of ${argv[2]} in ${dir}`);
    return 0;
  }
  if (argv[0] === '--compare' && argv.length === 3) {
    const dir = path.resolve(argv[1]);
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-new-'));
    const { list, cleanup } = cases(path.join(dir, 'veskpar.js'));
    const n = record(argv[2], tmp, list);
    cleanup();
    const code = finish(compare(path.join(dir, 'ref'), tmp), n);
    fs.rmSync(tmp, { recursive: true, force: true });
    return code;
  }
  if (argv.length === 2 && !argv[0].startsWith('--')) {
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-'));
    fs.copyFileSync(treeTemplate, path.join(tmp, 'veskpar.js'));
    const { list, cleanup } = cases(path.join(tmp, 'veskpar.js'));
    const n = record(argv[0], path.join(tmp, 'a'), list);
    record(argv[1], path.join(tmp, 'b'), list);
    cleanup();
    const code = finish(compare(path.join(tmp, 'a'), path.join(tmp, 'b')), n);
    fs.rmSync(tmp, { recursive: true, force: true });
    return code;
  }
  console.error(usage);
  return 2;
}

// The case list and the recording are shared with the npm package's check,
// which runs the same cases through the package.
module.exports = { cases, listFiles, keyOf };

if (require.main === module) process.exitCode = main(process.argv.slice(2));
