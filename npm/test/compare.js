#!/usr/bin/env node
'use strict';
// Runs every case of tests/outputs/check-outputs.js (the golden cases, and the
// benchmark and example grammars with several option sets) and the command
// line's own exits three ways: the native program, the installed package's
// command and the package's generate(); all three must agree byte for byte
// on the exit status, both streams and every file written. This is what
// catches a miscompiled WebAssembly build.
//
//   node npm/test/compare.js NATIVE_VESK PROJECT
//
// PROJECT is a directory where the package is installed (PROJECT/node_modules/vesk
// and its command PROJECT/node_modules/.bin/vesk). Both programs are run by
// their bare name through PATH, so they see the same invocation name.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { cases, listFiles } = require('../../tests/outputs/check-outputs.js');

const ROOT = path.join(__dirname, '..', '..');

// The command line's exits that no grammar case reaches (the version, no
// file, two files, a bad option, whose echo names the program), the default
// template found without -T, and the further output files.
function commandLineCases() {
  const calc = [[path.join(ROOT, 'examples', 'calc', 'parser.y'), 'calc.y']];
  const jsonDir = path.join(ROOT, 'examples', 'json');
  const json = [[path.join(jsonDir, 'parser.y'), 'parser.y'], [path.join(jsonDir, 'parser.messages'), 'parser.messages']];
  const changed = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-npm-json-')), 'parser.y');
  fs.writeFileSync(changed, fs.readFileSync(json[0][0], 'utf8').replace(/^value\(A\) ::= NULL\..*$/m, 'value(A) ::= NULL COLON. { A = null; }'));
  const jsonChanged = [[changed, 'parser.y'], json[1]];
  return [
    { name: 'cli -x', files: [], args: ['-x'] },
    { name: 'cli no file', files: [], args: [] },
    { name: 'cli two files', files: calc, args: ['calc.y', 'other.y'] },
    { name: 'cli bad options', files: calc, args: ['-z', 'x=1', 'calc.y'] },
    { name: 'cli default template', files: calc, args: ['-s', 'calc.y'] },
    { name: 'cli default template, -p -b', files: calc, args: ['-p', '-b', 'calc.y'] },
    // The module kind, the declarations and the source map, where the
    // program has them (else the same option error on both sides).
    { name: 'cli -m -t -M', files: calc, args: ['-m', '-t', '-M', 'calc.y'] },
    { name: 'cli -t -M -l -q', files: calc, args: ['-t', '-M', '-l', '-q', 'calc.y'] },
    // Names through symbolic links: a linked grammar (the link's target
    // absolute, and relative to the link's folder), a grammar under a linked
    // folder, and a working folder reached through a link; then a working
    // folder that was removed, and a device as the grammar.
    { name: 'path linked grammar', files: calc, links: [['calc.y', 'abs.y', 'absolute']], args: ['abs.y'] },
    { name: 'path linked grammar, relative target', files: calc, links: [['calc.y', 'rel.y']], args: ['-q', 'rel.y'] },
    { name: 'path under a linked folder', files: calc, links: [['.', 'here', 'absolute']], args: ['-q', 'here/calc.y'] },
    { name: 'path working folder through a link', files: calc, links: [['.', 'here', 'absolute']], cwd: 'here', args: ['-q', 'calc.y'] },
    { name: 'path working folder removed', files: calc, removedCwd: true, args: ['-q', 'calc.y'] },
    { name: 'path /dev/null', files: [], args: ['-q', '/dev/null'] },
    // The error states listed, and a messages file updated in place (after
    // a grammar change: an entry commented out, one added).
    { name: 'cli --list-errors', files: json, args: ['--list-errors', 'parser.y'] },
    { name: 'cli --update-errors', files: json, args: ['--update-errors', 'parser.y'] },
    { name: 'cli --update-errors, changed', files: jsonChanged, args: ['--update-errors', 'parser.y'] },
  ];
}

// Lays out the case's symbolic links in `work`: [target, link, 'absolute']
// links to the absolute name of the target, [target, link] to its name
// relative to the link's folder.
function makeLinks(work, links = []) {
  for (const [target, link, kind] of links) {
    const to = kind === 'absolute' ? path.join(work, target) : path.relative(path.dirname(path.join(work, link)), path.join(work, target));
    fs.symlinkSync(to, path.join(work, link));
  }
}

// One run of `vesk` (found along PATH in `binDir`): status, streams, files.
function runCommand(binDir, c) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-npm-cmp-'));
  for (const [from, to] of c.files) fs.cpSync(from, path.join(work, to), { recursive: true });
  makeLinks(work, c.links);
  const env = { ...process.env, PATH: `${binDir}${path.delimiter}${process.env.PATH}` };
  const cwd = path.join(work, c.cwd || '.');
  // A removed working folder: the shell enters it, removes it and runs the
  // program there.
  const r = c.removedCwd
    ? spawnSync('sh', ['-c', 'rm -rf "$(pwd -P)" && exec vesk "$@"', 'sh', ...c.args], { cwd, env, maxBuffer: 1 << 30, timeout: 600000 })
    : spawnSync('vesk', c.args, { cwd, env, maxBuffer: 1 << 30, timeout: 600000 });
  const files = new Map();
  // Links are inputs: listFiles follows none of them.
  for (const f of listFiles(work)) if (!fs.lstatSync(path.join(work, f)).isSymbolicLink()) files.set(f, fs.readFileSync(path.join(work, f)));
  fs.rmSync(work, { recursive: true, force: true });
  return { status: r.status, signal: r.signal, stdout: r.stdout, stderr: r.stderr, files };
}

// The same case through generate(), when its arguments have the one shape
// generate() takes: options, then the grammar file last. Inputs are the
// case's files and any template named by an absolute -T.
function runApi(vesk, c) {
  const fileArg = c.args[c.args.length - 1];
  const isFile = (a) => !/^[-+]/.test(a) && !a.includes('=');
  if (!fileArg || !isFile(fileArg) || c.args.slice(0, -1).some(isFile)) return null;
  // generate() names only files inside the run's folder; the cases of
  // links and working folders are the command's.
  if (c.links || c.cwd || c.removedCwd || path.isAbsolute(fileArg) || fileArg.startsWith('..')) return null;
  const inputs = {};
  for (const [from, to] of c.files) inputs[to] = fs.readFileSync(from);
  for (const a of c.args) {
    const m = /^-T(\/.*)$/.exec(a);
    if (m && fs.existsSync(m[1])) inputs[m[1]] = fs.readFileSync(m[1]);
  }
  const grammar = inputs[fileArg];
  delete inputs[fileArg];
  if (grammar === undefined) return null;
  const r = vesk.generate(grammar, { fileName: fileArg, options: c.args.slice(0, -1), files: inputs, binary: true });
  return { r, inputs: { ...inputs, [fileArg]: grammar } };
}

function same(a, b) {
  return Buffer.from(a || '').equals(Buffer.from(b || ''));
}

function compareRuns(name, native, cli, diffs) {
  if (native.status !== cli.status || native.signal !== cli.signal)
    diffs.push(`${name}: status ${native.status} ${native.signal || ''} natively, ${cli.status} ${cli.signal || ''} through npm`);
  if (!same(native.stdout, cli.stdout)) diffs.push(`${name}: standard output differs`);
  if (!same(native.stderr, cli.stderr)) diffs.push(`${name}: standard error differs`);
  for (const f of new Set([...native.files.keys(), ...cli.files.keys()])) {
    if (!native.files.has(f) || !cli.files.has(f)) diffs.push(`${name}: ${f} written by only one of them`);
    else if (!same(native.files.get(f), cli.files.get(f))) diffs.push(`${name}: ${f} differs`);
  }
}

function compareApi(name, cli, api, diffs) {
  const { r, inputs } = api;
  if (r.status !== cli.status) diffs.push(`${name}: generate() status ${r.status}, command ${cli.status}`);
  if (!same(r.stdout, cli.stdout)) diffs.push(`${name}: generate() standard output differs`);
  if (!same(r.stderr, cli.stderr)) diffs.push(`${name}: generate() standard error differs`);
  // The command's outputs: the files of its directory that are not inputs
  // left as they were.
  const written = new Map([...cli.files].filter(([f, b]) => !(f in inputs && same(inputs[f], b))));
  for (const f of new Set([...written.keys(), ...Object.keys(r.files)])) {
    if (!written.has(f) || !(f in r.files)) diffs.push(`${name}: ${f} returned by only one of generate() and the command`);
    else if (!same(written.get(f), r.files[f])) diffs.push(`${name}: generate() gives a different ${f}`);
  }
}

function main(argv) {
  if (argv.length !== 2) {
    console.error('usage: compare.js NATIVE_VESK PROJECT');
    return 2;
  }
  const native = path.resolve(argv[0]);
  if (path.basename(native) !== 'vesk') {
    console.error('compare.js: the native program must be named vesk');
    return 2;
  }
  const project = path.resolve(argv[1]);
  const vesk = require(path.join(project, 'node_modules', 'vesk'));
  const binDir = path.join(project, 'node_modules', '.bin');
  const template = path.join(ROOT, 'templates', 'veskpar.js');
  const { list, cleanup } = cases(template);
  const all = [...list, ...commandLineCases()];
  const diffs = [];
  let apiRuns = 0;
  try {
    for (const c of all) {
      const a = runCommand(path.dirname(native), c);
      const b = runCommand(binDir, c);
      compareRuns(c.name, a, b, diffs);
      const api = runApi(vesk, c);
      if (api) {
        compareApi(c.name, b, api, diffs);
        apiRuns++;
      }
    }
  } finally {
    cleanup();
  }
  if (diffs.length === 0) {
    console.log(`compare: ${all.length} cases (${apiRuns} also through generate()), all identical`);
    return 0;
  }
  console.log(`compare: ${diffs.length} differences in ${all.length} cases`);
  for (const d of diffs.slice(0, 40)) console.log('  ' + d);
  return 1;
}

process.exitCode = main(process.argv.slice(2));
