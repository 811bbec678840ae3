'use strict';
// The package's two builds of the program: the lean one, which every run
// starts with, must hand over to the full one exactly the runs that need
// what it leaves out (the explanations, the built-in lexer, the error
// messages, the declarations, the source map, the reprint) or that the
// full one runs faster (grammars of over 100 rules),
// and give every other run the full one's result, byte for byte.
//   VESK_PROJECT=<project with the package installed> node --test lean.test.js

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');

const PROJECT = process.env.VESK_PROJECT;
if (!PROJECT) throw new Error('set VESK_PROJECT to a project where the package is installed');
const { runInMemory } = require(path.join(PROJECT, 'node_modules', 'vesk', 'lib', 'engine.js'));

const ROOT = path.join(__dirname, '..', '..');
const read = (...p) => fs.readFileSync(path.join(...p), 'utf8');
const CALC = read(__dirname, 'app', 'calc.y');
const BAD = read(__dirname, 'bad', 'calc.y');
const CONFLICT = read(__dirname, 'conflict', 'calc.y');
const LEXER = read(ROOT, 'examples', 'calc', 'parser.y');
const MESSAGES = `${CALC}\n%error_messages "calc.messages"\n`;
const C99 = read(ROOT, 'tests', 'grammars', 'c99.y');
// A grammar of n rules, one alternative per token.
const rules = (n) => Array.from({ length: n }, (_, i) => `s ::= T${i}.`).join('\n') + '\n';

const handedOver = [
  ['-e', { 'g.y': CONFLICT }, ['-e', 'g.y']],
  ['-e in a cluster', { 'g.y': CONFLICT }, ['-qe', 'g.y']],
  ['-e on a grammar without conflicts', { 'g.y': CALC }, ['-e', '-q', 'g.y']],
  ['-e with -x', { 'g.y': CALC }, ['-x', '-e']],
  ['-t', { 'g.y': CALC }, ['-m', '-t', 'g.y']],
  ['-M', { 'g.y': CALC }, ['-M', '-l', 'g.y']],
  ['-g', { 'g.y': CALC }, ['-g', 'g.y']],
  ['-s', { 'g.y': CALC }, ['-q', '-s', 'g.y']],
  ['--help', {}, ['--help']],
  ['--explain-all', { 'g.y': CONFLICT }, ['--explain-all', 'g.y']],
  ['--list-errors', { 'g.y': CALC }, ['--list-errors', 'g.y']],
  ['--update-errors', { 'g.y': MESSAGES, 'calc.messages': '' }, ['--update-errors', 'g.y']],
  ['%lexer', { 'g.y': LEXER }, ['g.y']],
  ['%lexer with -g', { 'g.y': LEXER }, ['-g', 'g.y']],
  ['%lexer in a grammar with errors', { 'g.y': `${LEXER}\nexpr ::= .\n%bogus\n` }, ['-q', 'g.y']],
  ['%error_messages', { 'g.y': MESSAGES, 'calc.messages': '' }, ['g.y']],
  // Grammars of over 100 rules run faster in the full build.
  ['101 rules', { 'g.y': rules(101) }, ['g.y']],
  ['the ANSI C grammar', { 'g.y': C99 }, ['-q', 'g.y']],
];

const kept = [
  ['a plain run', { 'g.y': CALC }, ['g.y']],
  ['-q', { 'g.y': CALC }, ['-q', 'g.y']],
  ['-m -l -c', { 'g.y': CALC }, ['-m', '-l', '-c', 'g.y']],
  ['--small', { 'g.y': CALC }, ['--small', 'g.y']],
  ['-x', {}, ['-x']],
  ['a bad option beside -e', { 'g.y': CALC }, ['-e', '-z', 'g.y']],
  ['a grammar with errors', { 'g.y': BAD }, ['g.y']],
  ['a conflict without -e', { 'g.y': CONFLICT }, ['-p', 'g.y']],
  ['no grammar file', {}, ['missing.y']],
  ['100 rules', { 'g.y': rules(100) }, ['-q', 'g.y']],
];

test('the lean build hands over each run that needs the full one', () => {
  for (const [what, inputs, args] of handedOver) {
    assert.deepStrictEqual(runInMemory(args, inputs, { only: 'lean' }), { handedOver: true }, what);
    const full = runInMemory(args, inputs, { only: 'full' });
    assert.ok(!full.handedOver, `${what}: the full build never hands over`);
    assert.deepStrictEqual(runInMemory(args, inputs), full, `${what}: the package gives the full build's result`);
  }
});

test('the lean build gives every other run the full one\'s result', () => {
  for (const [what, inputs, args] of kept) {
    const lean = runInMemory(args, inputs, { only: 'lean' });
    assert.ok(!lean.handedOver, `${what}: not handed over`);
    assert.deepStrictEqual(lean, runInMemory(args, inputs, { only: 'full' }), what);
  }
});

test('generate() gives the lean build\'s result where its guess starts a grammar in the full build', () => {
  const { generate } = require(path.join(PROJECT, 'node_modules', 'vesk'));
  // Both stay in the lean build when it is asked first: the comment names
  // no declaration, and the grammar has 6 rules.
  for (const text of [`${CALC}// ${'x'.repeat(9000)}\n`, `${CALC}// not a %lexer block, nor %error_messages\n`]) {
    const lean = runInMemory(['g.y'], { 'g.y': text }, { only: 'lean' });
    assert.ok(!lean.handedOver);
    const r = generate(text, { fileName: 'g.y' });
    assert.strictEqual(r.status, lean.status);
    assert.strictEqual(r.stderr, lean.stderr.toString());
    assert.strictEqual(r.parser, lean.files['g.js'].toString());
    assert.strictEqual(r.report, lean.files['g.out'].toString());
  }
});
