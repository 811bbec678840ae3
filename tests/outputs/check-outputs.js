#!/usr/bin/env node
// Checks that an optimised vesk writes exactly what a reference vesk writes:
// runs a binary over every golden case (tests/golden/*/, with the case's own
// command line) and every benchmark and example grammar (the real grammars
// of tests/grammars: c99, go, postgres; the synthetic grammars of the
// generator benchmark, bench/runtime/grammars/*.y, examples/*/*.y, each with
// several option sets), and keeps every file the run leaves (.js, .out, ...)
// with its standard output, standard error and exit status.
//
//   node tests/outputs/check-outputs.js REF_VESK NEW_VESK    run both now and compare
//   node tests/outputs/check-outputs.js --record DIR VESK    keep one binary's outputs in DIR
//   node tests/outputs/check-outputs.js --compare DIR VESK   compare a binary against DIR
//
// The baseline kept in the repository (tests/outputs, see its README) holds
// SHA-256 sums instead of the files:
//
//   node tests/outputs/check-outputs.js --manifest DIR VESK [GROUP [K/N]]  compare against DIR/manifest.txt
//   node tests/outputs/check-outputs.js --manifest-update DIR VESK     add the cases whose inputs are new or changed
//   node tests/outputs/check-outputs.js --manifest-record DIR VESK     record DIR afresh, with a new template copy
//
// GROUP limits the run to one group of cases: golden, c99, go, postgres,
// synth, runtime or example (the first word of a case's name); K/N to the
// K-th of N slices of that group (so that ctest can run a slow group in
// several tests at once).
//
// Exit status 0 when every output is byte-identical, 1 otherwise (the first
// differences are listed). Both sides read the same template: the one the
// golden case names, else the tree's templates/veskpar.js as it was when the
// baseline was recorded (a copy is kept in DIR), so only the binary differs.
// A golden case that names no template finds that copy in its directory.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');
const { spawnSync } = require('child_process');

const ROOT = path.join(__dirname, '..', '..');
const BENCH = path.join(ROOT, 'bench');
// The real grammars, kept with the tests so that a clean clone has them.
const REAL = path.join(ROOT, 'tests', 'grammars');
const REAL_NAMES = ['c99', 'go', 'postgres'];
const GOLDEN = path.join(ROOT, 'tests', 'golden');
const CONTROL = new Set(['args', 'stdout', 'stderr', 'status', 'absent', 'expect', 'contains', 'lacks']);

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
      const args = splitArgs(fs.readFileSync(argsFile, 'utf8').split('\n')[0]);
      // Without -T the program looks for veskpar.js in its working
      // directory before its own: there it finds the template of the run.
      const own = args.some((a) => a.startsWith('-T')) || files.some(([, to]) => to === 'veskpar.js');
      list.push({ name: `golden/${name}`, files, args, template: own ? null : template });
    }
  }
  const grammars = [];
  for (const g of REAL_NAMES) grammars.push([g, path.join(REAL, `${g}.y`)]);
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
      // A messages file that an example's grammar names goes beside it.
      const messages = fs.readdirSync(dir).sort().filter((f) => f.endsWith('.messages')).map((f) => [path.join(dir, f), f]);
      for (const f of fs.readdirSync(dir).sort()) {
        if (f.endsWith('.y')) grammars.push([`example-${ex}-${f.slice(0, -2)}`, path.join(dir, f), messages]);
      }
    }
  }
  for (const [name, file, extra] of grammars) {
    for (const opts of OPTION_SETS) {
      list.push({
        name: `${name}${opts.length ? ' ' + opts.join(' ') : ''}`,
        files: [[file, 'g.y'], ...(extra || [])],
        args: [...opts, `-T${template}`, 'g.y'],
      });
    }
  }
  return { list, cleanup: () => fs.rmSync(synthDir, { recursive: true, force: true }) };
}

// Runs one case in a fresh work directory and hands the directory and the
// run's result to `keep` before removing it. A template laid out for the
// run is removed first: it is no output.
function execute(vesk, c, keep) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-'));
  for (const [from, to] of c.files) fs.cpSync(from, path.join(work, to), { recursive: true });
  if (c.template) fs.copyFileSync(c.template, path.join(work, 'veskpar.js'));
  const r = spawnSync(path.resolve(vesk), c.args, { cwd: work, maxBuffer: 1 << 30, timeout: 600000 });
  if (c.template) fs.rmSync(path.join(work, 'veskpar.js'), { force: true });
  keep(work, r);
  fs.rmSync(work, { recursive: true, force: true });
}

// Runs every case with one binary into DIR/<n>/: the files left behind, and
// the files stdout, stderr and status.
function record(vesk, dir, list) {
  fs.mkdirSync(dir, { recursive: true });
  const index = [];
  list.forEach((c) => {
    execute(vesk, c, (work, r) => {
      const keep = path.join(dir, keyOf(c.name));
      fs.rmSync(keep, { recursive: true, force: true });
      fs.cpSync(work, path.join(keep, 'files'), { recursive: true });
      fs.writeFileSync(path.join(keep, 'stdout'), r.stdout || '');
      fs.writeFileSync(path.join(keep, 'stderr'), r.stderr || '');
      fs.writeFileSync(path.join(keep, 'status'), statusText(r));
    });
    index.push(c.name);
  });
  fs.writeFileSync(path.join(dir, 'index.txt'), index.join('\n') + '\n');
  return index.length;
}

function statusText(r) {
  return `${r.status} ${r.signal || ''}\n`;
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

// --- The baseline of SHA-256 sums (tests/outputs/manifest.txt) ---
//
// One line per item, sorted by case: "CASE<TAB>inputs<TAB>SUM" for what the
// case reads (its files, its arguments and the template, so a case whose
// input changed is known as such), then "CASE<TAB>status<TAB>N" and
// "CASE<TAB>stdout|stderr|file NAME<TAB>SUM" for what the run gave.

const sha = (data) => crypto.createHash('sha256').update(data).digest('hex');

// The sum of everything a case reads, independent of where the tree and the
// template copy lie.
function inputsSum(c) {
  const h = crypto.createHash('sha256');
  const add = (label, data) => h.update(`${label}\0${data.length}\0`).update(data);
  const addTree = (from, to) => {
    if (fs.statSync(from).isDirectory()) {
      for (const e of fs.readdirSync(from).sort()) addTree(path.join(from, e), `${to}/${e}`);
    } else {
      add(`file ${to}`, fs.readFileSync(from));
    }
  };
  for (const [from, to] of [...c.files].sort((a, b) => (a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : 0))) addTree(from, to);
  for (const a of c.args) {
    const t = a.startsWith('-T') ? a.slice(2) : null;
    if (t && path.isAbsolute(t) && fs.existsSync(t)) add('template', fs.readFileSync(t));
    else add('arg', Buffer.from(a.split(ROOT).join('@SOURCE_DIR@')));
  }
  if (c.template) add('template in the work directory', fs.readFileSync(c.template));
  return h.digest('hex');
}

// Runs every case and returns its lines of the manifest, by case name.
function measure(vesk, list) {
  const entries = new Map();
  for (const c of list) {
    const lines = [`inputs\t${inputsSum(c)}`];
    execute(vesk, c, (work, r) => {
      lines.push(`status\t${statusText(r).trim()}`);
      lines.push(`stdout\t${sha(r.stdout || '')}`, `stderr\t${sha(r.stderr || '')}`);
      for (const f of listFiles(work)) lines.push(`file ${f}\t${sha(fs.readFileSync(path.join(work, f)))}`);
    });
    entries.set(c.name, lines);
  }
  return entries;
}

function readManifest(file) {
  const entries = new Map();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const tab = line.indexOf('\t');
    const name = line.slice(0, tab);
    if (!entries.has(name)) entries.set(name, []);
    entries.get(name).push(line.slice(tab + 1));
  }
  return entries;
}

function writeManifest(file, entries) {
  const names = [...entries.keys()].sort();
  const text = names.map((n) => entries.get(n).map((l) => `${n}\t${l}\n`).join('')).join('');
  fs.writeFileSync(file, '# Written by tests/outputs/check-outputs.js --manifest-record or --manifest-update (see README.md).\n' + text);
}

// Splits the cases into those that differ from the baseline on the same
// inputs (each with its differences), those whose inputs changed or that
// are new, and the baseline's cases that are no longer run.
function against(baseline, now) {
  const differ = [];
  const changed = [];
  for (const [name, lines] of now) {
    const old = baseline.get(name);
    if (!old || old[0] !== lines[0]) {
      changed.push(name);
      continue;
    }
    const what = (ls) => new Map(ls.slice(1).map((l) => [l.slice(0, l.lastIndexOf('\t')), l]));
    const a = what(old);
    const b = what(lines);
    for (const k of new Set([...a.keys(), ...b.keys()])) {
      if (!a.has(k)) differ.push(`${name}: ${k} written now, not in the baseline`);
      else if (!b.has(k)) differ.push(`${name}: ${k} in the baseline, not written now`);
      else if (a.get(k) !== b.get(k)) differ.push(`${name}: ${k} differs`);
    }
  }
  const gone = [...baseline.keys()].filter((n) => !now.has(n));
  return { differ, changed, gone };
}

// The group of a case: golden/x, synth-500-100 -c, go -r: golden, synth, go.
const groupOf = (name) => name.split(/[ /-]/)[0];

// The first line of the baseline's template copy, which says what the copy
// is. The runs read the copy without it, so the line is neither an input
// nor a part of any output.
const FROZEN_LINE = '// FROZEN copy of templates/veskpar.js, as the baseline was recorded: never edit it ' +
  '(tests/outputs/check-outputs.js drops this line; see README.md).';

// The baseline's template as the runs read it: the copy less its first
// line, in a file of its own under `tmp`.
function frozenTemplate(copy, tmp) {
  const text = fs.readFileSync(copy, 'utf8');
  const nl = text.indexOf('\n');
  if (nl < 0 || text.slice(0, nl) !== FROZEN_LINE) {
    throw new Error(`${copy}: its first line must be the frozen-copy line:\n${FROZEN_LINE}`);
  }
  const file = path.join(tmp, 'veskpar.js');
  fs.writeFileSync(file, text.slice(nl + 1));
  return file;
}

function manifestMode(mode, dir, vesk, group, slice) {
  const file = path.join(dir, 'manifest.txt');
  const copy = path.join(dir, 'veskpar.js');
  if (mode === 'record') {
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(copy, `${FROZEN_LINE}\n${fs.readFileSync(path.join(ROOT, 'templates', 'veskpar.js'), 'utf8')}`);
  }
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-template-'));
  const template = frozenTemplate(copy, tmp);
  const { list, cleanup: cleanupCases } = cases(template);
  const cleanup = () => {
    cleanupCases();
    fs.rmSync(tmp, { recursive: true, force: true });
  };
  let chosen = group ? list.filter((c) => groupOf(c.name) === group) : list;
  const m = slice ? /^(\d+)\/(\d+)$/.exec(slice) : null;
  if (slice && (!m || +m[1] < 1 || +m[1] > +m[2])) {
    console.error(`check-outputs: a slice is K/N with 1 <= K <= N, not ${slice}`);
    cleanup();
    return 2;
  }
  if (m) chosen = chosen.filter((c, i) => i % +m[2] === +m[1] - 1);
  if (chosen.length === 0) {
    console.error(`check-outputs: no case in group ${group}${slice ? ' ' + slice : ''}`);
    cleanup();
    return 2;
  }
  const names = new Set(chosen.map((c) => c.name));
  const now = measure(vesk, chosen);
  cleanup();
  if (mode === 'record') {
    writeManifest(file, now);
    console.log(`check-outputs: recorded ${now.size} runs of ${vesk} in ${file}`);
    return 0;
  }
  const baseline = readManifest(file);
  // Without a slice, the recorded cases of the group that are no longer run
  // are noted too.
  const inScope = new Map([...baseline].filter(([n]) => (m ? names.has(n) : !group || groupOf(n) === group)));
  const { differ, changed, gone } = against(inScope, now);
  if (mode === 'update') {
    if (differ.length > 0) {
      console.log('check-outputs: not updated: outputs differ from the baseline on unchanged inputs');
      return finish(differ, now.size);
    }
    for (const n of changed) baseline.set(n, now.get(n));
    for (const n of gone) baseline.delete(n);
    writeManifest(file, baseline);
    console.log(`check-outputs: ${changed.length} cases recorded, ${gone.length} dropped, ` +
                `${now.size - changed.length} unchanged`);
    return 0;
  }
  for (const n of changed) console.log(`  note: ${n}: not in the baseline, or its inputs changed (not compared)`);
  for (const n of gone) console.log(`  note: ${n}: in the baseline, no longer run`);
  return finish(differ, now.size - changed.length);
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
  const usage = 'usage: check-outputs.js REF_VESK NEW_VESK | --record DIR VESK | --compare DIR VESK\n' +
                '       | --manifest DIR VESK [PREFIX] | --manifest-update DIR VESK | --manifest-record DIR VESK';
  const modes = { '--manifest': 'check', '--manifest-update': 'update', '--manifest-record': 'record' };
  if (modes[argv[0]] && (argv.length === 3 || (argv.length <= 5 && argv[0] === '--manifest'))) {
    return manifestMode(modes[argv[0]], path.resolve(argv[1]), argv[2], argv[3], argv[4]);
  }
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
    // The baseline's frozen template, not the tree's: the tree's may hold
    // conditional lines, which an older program copies as text.
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-check-'));
    const { list, cleanup } = cases(frozenTemplate(path.join(__dirname, 'veskpar.js'), tmp));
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
