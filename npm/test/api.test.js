'use strict';
// The package's API once installed: generate() works in memory, returns
// every file with the streams and status, and gives the same result however
// many runs came before it; run() works on the host's files as the command.
//   VESK_PROJECT=<project with the package installed> node --test api.test.js

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { createRequire } = require('module');

const PROJECT = process.env.VESK_PROJECT;
if (!PROJECT) throw new Error('set VESK_PROJECT to a project where the package is installed');
const vesk = createRequire(path.join(PROJECT, 'package.json'))('vesk');

const CALC = fs.readFileSync(path.join(__dirname, 'app', 'calc.y'), 'utf8');
const BAD = fs.readFileSync(path.join(__dirname, 'bad', 'calc.y'), 'utf8');

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-api-'));
}

// Evaluates an expression with a generated CommonJS parser.
function evaluate(parserText, input) {
  const dir = tempDir();
  const file = path.join(dir, 'calc.js');
  fs.writeFileSync(file, parserText);
  const Calc = require(file);
  fs.rmSync(dir, { recursive: true, force: true });
  const ops = { '+': Calc.PLUS, '-': Calc.MINUS, '*': Calc.TIMES, '(': Calc.LPAREN, ')': Calc.RPAREN };
  const p = new Calc();
  for (const tok of input.match(/\d+|\S/g)) {
    if (/\d/.test(tok)) p.parse(Calc.NUM, Number(tok));
    else p.parse(ops[tok]);
  }
  return p.parse(0);
}

test('generate() returns the parser and the report, and the parser runs', () => {
  const r = vesk.generate(CALC, { fileName: 'calc.y' });
  assert.strictEqual(r.status, 0);
  assert.strictEqual(r.stderr, '');
  assert.deepStrictEqual(Object.keys(r.files).sort(), ['calc.js', 'calc.out']);
  assert.strictEqual(r.parser, r.files['calc.js']);
  assert.strictEqual(r.report, r.files['calc.out']);
  assert.strictEqual(evaluate(r.parser, '2*(3+4)-1'), 13);
  assert.strictEqual(evaluate(r.parser, '10-4-3'), 3);
});

test('generate() with esm writes an ES module whose default export is the parser', async () => {
  const r = vesk.generate(CALC, { fileName: 'calc.y', esm: true, options: ['-q'] });
  assert.deepStrictEqual(Object.keys(r.files), ['calc.js']);
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'calc.mjs'), r.parser);
  const Calc = (await import(path.join(dir, 'calc.mjs'))).default;
  fs.rmSync(dir, { recursive: true, force: true });
  const p = new Calc();
  p.parse(Calc.NUM, 6);
  p.parse(Calc.TIMES);
  p.parse(Calc.NUM, 7);
  assert.strictEqual(p.parse(0), 42);
});

test('generate() reports grammar errors with the status, the located messages and no files', () => {
  const r = vesk.generate(BAD, { fileName: 'calc.y' });
  assert.strictEqual(r.status, 1);
  assert.deepStrictEqual(r.diagnostics, [{ file: 'calc.y', line: 4, message: 'Illegal character on RHS of rule: "9lives".' }]);
  assert.deepStrictEqual(r.files, {});
  assert.strictEqual(r.parser, null);
});

test('every generate() starts afresh: runs before it, failed or not, change nothing', () => {
  const first = vesk.generate(CALC, { fileName: 'calc.y' });
  vesk.generate(BAD, { fileName: 'calc.y' });
  vesk.generate(CALC, { fileName: 'other.y', options: ['-s', '-c', '-r'] });
  vesk.generate('%name Empty\n', { fileName: 'calc.y' });
  for (let i = 0; i < 3; i++) assert.deepStrictEqual(vesk.generate(CALC, { fileName: 'calc.y' }), first);
});

test('generate() reads and writes nothing on disk', () => {
  const dir = tempDir();
  const cwd = process.cwd();
  // A different grammar under the same name on disk is not the one read.
  fs.writeFileSync(path.join(dir, 'calc.y'), BAD);
  try {
    process.chdir(dir);
    const r = vesk.generate(CALC, { fileName: 'calc.y' });
    assert.strictEqual(r.status, 0);
  } finally {
    process.chdir(cwd);
  }
  assert.deepStrictEqual(fs.readdirSync(dir), ['calc.y']);
  fs.rmSync(dir, { recursive: true, force: true });
});

test('generate() takes further inputs and names outputs after the grammar path', () => {
  // A template beside the grammar (src/calc.lt) is the one the program uses.
  const r = vesk.generate(CALC, {
    fileName: 'src/calc.y',
    options: ['-q'],
    files: { 'src/calc.lt': '// from the local template\n%%\n' },
  });
  assert.strictEqual(r.status, 0);
  assert.deepStrictEqual(Object.keys(r.files), ['src/calc.js']);
  assert.ok(r.parser.startsWith('// from the local template\n'), r.parser.slice(0, 80));
  // A dot in a folder's name is no extension.
  for (const [fileName, parserName] of [['./calc.y', 'calc.js'], ['my.dir/calc', 'my.dir/calc.js'], ['a/../b/calc.y', 'b/calc.js']]) {
    const up = vesk.generate(CALC, { fileName, options: ['-q'] });
    assert.deepStrictEqual(Object.keys(up.files), [parserName]);
    assert.strictEqual(up.parser, up.files[parserName]);
  }
  const bytes = vesk.generate(CALC, { fileName: 'calc.y', binary: true });
  assert.ok(bytes.parser instanceof Uint8Array);
  assert.strictEqual(Buffer.from(bytes.parser).toString(), vesk.generate(CALC, { fileName: 'calc.y' }).parser);
});

test('run() works on the files of a directory as the command does', () => {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'calc.y'), CALC);
  const ok = vesk.run(['-s', 'calc.y'], { cwd: dir });
  assert.strictEqual(ok.status, 0);
  assert.match(ok.stdout, /^Parser statistics:\n/);
  assert.deepStrictEqual(fs.readdirSync(dir).sort(), ['calc.js', 'calc.out', 'calc.y']);
  assert.strictEqual(evaluate(fs.readFileSync(path.join(dir, 'calc.js'), 'utf8'), '1+2*3'), 7);
  const bad = vesk.run(['-z', 'calc.y'], { cwd: dir });
  assert.strictEqual(bad.status, 1);
  assert.match(bad.stderr, /undefined option\.\nvesk -z calc\.y\n {6}\^-- here\nValid command line options for "vesk" are:\n/);
  fs.rmSync(dir, { recursive: true, force: true });
});

test('generate() takes the grammar as text or bytes and says what it expects of each argument', () => {
  const bytes = Buffer.from(CALC);
  const want = vesk.generate(CALC, { fileName: 'calc.y', options: ['-q'] }).parser;
  const copy = new ArrayBuffer(bytes.length);
  new Uint8Array(copy).set(bytes);
  for (const grammar of [bytes, new Uint8Array(bytes), copy]) {
    assert.strictEqual(vesk.generate(grammar, { fileName: 'calc.y', options: ['-q'] }).parser, want);
  }
  const refused = [
    [[42], TypeError, /the grammar must be a string, a Uint8Array \(or Buffer\) or an ArrayBuffer; got number/],
    [[{ text: CALC }], TypeError, /the grammar must be .*; got an object/],
    [[CALC, '-q'], TypeError, /the options must be an object, such as/],
    [[CALC, { options: '-q' }], TypeError, /options must be an array of strings, such as \['-q', '-l'\]; got string "-q"/],
    [[CALC, { options: ['-q', 1] }], TypeError, /options must be an array of strings/],
    [[CALC, { fileName: 42 }], TypeError, /fileName must be a file name, such as 'calc\.y'/],
    [[CALC, { files: { 'calc.lt': 7 } }], TypeError, /files\['calc\.lt'\] must be a string, a Uint8Array/],
    // Every name the run gives back is relative to its folder: a grammar
    // outside it is refused.
    [[CALC, { fileName: '/vesk/x.y' }], Error, /fileName must name a file inside the run's folder.*'\/vesk\/x\.y' is outside it/],
    [[CALC, { fileName: '../../etc/passwd.y' }], Error, /'\.\.\/\.\.\/etc\/passwd\.y' is outside it/],
    [[CALC, { fileName: 'a/../../calc.y' }], Error, /is outside it/],
    // and so is an output that -o names outside it.
    [[CALC, { fileName: 'calc.y', options: ['-o', '../up.js'] }], Error, /every output must be inside the run's folder; '\.\.\/up\.(js|out)' is outside it/],
    [[CALC, { fileName: 'calc.y', options: ['-o/tmp/abs.js'] }], Error, /'\/tmp\/abs\.(js|out)' is outside it/],
  ];
  for (const [args, type, message] of refused) {
    assert.throws(() => vesk.generate(...args), (e) => e instanceof type && message.test(e.message), JSON.stringify(args[1]));
  }
  assert.throws(() => vesk.run('-q calc.y'), /run\(\): the arguments must be an array of strings/);
  assert.throws(() => vesk.run(['calc.y'], { cwd: 3 }), /run\(\): cwd must be a folder name/);
});

test('run() reads through symbolic links, and a missing folder is an empty one', () => {
  const dir = tempDir();
  fs.mkdirSync(path.join(dir, 'real'));
  fs.writeFileSync(path.join(dir, 'real', 'calc.y'), CALC);
  fs.symlinkSync(path.join(dir, 'real'), path.join(dir, 'linked'));
  fs.symlinkSync('real/calc.y', path.join(dir, 'rel.y'));
  fs.symlinkSync(path.join(dir, 'real', 'calc.y'), path.join(dir, 'abs.y'));
  for (const [args, cwd, wrote] of [
    [['-q', 'rel.y'], dir, 'rel.js'],
    [['-q', 'abs.y'], dir, 'abs.js'],
    [['-q', 'linked/calc.y'], dir, 'real/calc.js'],
    [['-q', 'calc.y'], path.join(dir, 'linked'), 'real/calc.js'],
  ]) {
    const r = vesk.run(args, { cwd });
    assert.deepStrictEqual([r.status, r.stderr], [0, ''], args.join(' '));
    assert.strictEqual(evaluate(fs.readFileSync(path.join(dir, wrote), 'utf8'), '2*3'), 6, wrote);
    fs.rmSync(path.join(dir, wrote));
  }
  // As in a folder that was removed: no relative name is found there, an
  // absolute one still is.
  const gone = path.join(dir, 'gone');
  const missing = vesk.run(['-q', 'calc.y'], { cwd: gone });
  assert.strictEqual(missing.status, 1);
  assert.match(missing.stderr, /^calc\.y:\d+: Can't open this file for reading\./);
  assert.strictEqual(vesk.run(['-q', path.join(dir, 'abs.y')], { cwd: gone }).status, 0);
  assert.deepStrictEqual(vesk.run(['-q', '/dev/null']), { status: 1, stdout: '', stderr: 'Empty grammar.\n' });
  fs.rmSync(dir, { recursive: true, force: true });
});
