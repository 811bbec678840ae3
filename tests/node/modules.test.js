// Loading a generated parser: CommonJS require, import from an ES module
// through the default export, the ES module template, and a plain browser
// script that defines a global and no other.  %include code runs inside the
// module's scope and %code at the file's end, in the same scope for every
// module kind: the %code calls what the %include code defines.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { spawnSync } = require('child_process');
const { generate, feed } = require('./helpers');

const CALC = (include, code) => `
%name Calc
%include {${include}}
%code {${code}}
%left PLUS.
prog(A) ::= expr(B). { A = B; }
expr(A) ::= expr(B) PLUS expr(C). { A = twice(B) + C; }
expr(A) ::= NUM(N). { A = N; }
`;
// twice() comes from the included text; the %code text adds a method that
// calls it.
const CJS_INCLUDE = "\nconst { strictEqual } = require('assert');\nfunction twice(x) { strictEqual(typeof x, 'number'); return 2 * x; }\n";
const ESM_INCLUDE = "\nimport { strictEqual } from 'node:assert';\nfunction twice(x) { strictEqual(typeof x, 'number'); return 2 * x; }\n";
const CODE = '\nvar codeState = 21;\nCalc.prototype.answer = function () { return twice(codeState); };\n';

function runNode(file, cwd) {
  const r = spawnSync(process.execPath, [file], { cwd, encoding: 'utf8' });
  return { status: r.status, out: r.stdout.trim(), err: r.stderr };
}

test('CommonJS: require gives the constructor, also as a named export', () => {
  const g = generate(CALC(CJS_INCLUDE, CODE));
  const Calc = require(g.js);
  assert.equal(typeof Calc, 'function');
  assert.equal(Calc.Calc, Calc);
  assert.equal(Calc.name, 'Calc');
  const p = new Calc();
  // (2*1 + 2) then 2*4 + 3
  assert.equal(feed(p, 'NUM=1 PLUS NUM=2 PLUS NUM=3'), 11);
  assert.equal(p.answer(), 42);
});

test('an ES module imports the CommonJS parser by its default export', () => {
  const g = generate(CALC(CJS_INCLUDE, CODE));
  const main = path.join(g.dir, 'main.mjs');
  fs.writeFileSync(main, `
import Calc from './gram.js';
const p = new Calc();
p.parse(Calc.NUM, 4); p.parse(Calc.PLUS); p.parse(Calc.NUM, 1);
console.log(p.parse(0), p.answer());
`);
  assert.deepEqual(runNode(main, g.dir), { status: 0, out: '9 42', err: '' });
});

test('the ES module template makes a native module with default and named exports', () => {
  const g = generate(CALC(ESM_INCLUDE, CODE), { template: 'esm' });
  fs.renameSync(g.js, path.join(g.dir, 'gram.mjs'));
  const main = path.join(g.dir, 'main.mjs');
  fs.writeFileSync(main, `
import Calc, { Calc as Named } from './gram.mjs';
const p = new Named();
p.parse(Calc.NUM, 4); p.parse(Calc.PLUS); p.parse(Calc.NUM, 1);
console.log(Calc === Named, p.parse(0), p.answer());
`);
  assert.deepEqual(runNode(main, g.dir), { status: 0, out: 'true 9 42', err: '' });
});

test('loaded as a plain script, the parser defines a global', () => {
  const g = generate(CALC('\nfunction twice(x) { return 2 * x; }\n', CODE));
  const context = vm.createContext({});
  vm.runInContext(fs.readFileSync(g.js, 'utf8'), context, { filename: g.js });
  assert.equal(typeof context.Calc, 'function');
  const result = vm.runInContext(`
    const p = new Calc();
    p.parse(Calc.NUM, 5); p.parse(Calc.PLUS); p.parse(Calc.NUM, 2);
    [p.parse(0), p.answer(), typeof module];
  `, context);
  assert.deepEqual([...result], [12, 42, 'undefined']);
});

test('loaded as a plain script, the parser adds its name and nothing else to the globals', () => {
  const include = '\nvar helperState = 0;\nfunction twice(x) { helperState++; return 2 * x; }\nconst LIMIT = 9;\n';
  const g = generate(CALC(include, CODE));
  const context = vm.createContext({});
  const before = new Set(Object.getOwnPropertyNames(vm.runInContext('globalThis', context)));
  vm.runInContext(fs.readFileSync(g.js, 'utf8'), context, { filename: g.js });
  const globals = vm.runInContext('globalThis', context);
  const added = Object.getOwnPropertyNames(globals).filter((k) => !before.has(k));
  assert.deepEqual(added, ['Calc']);
  // let and const at the top of a script are not properties of the global
  // object, yet shared by every later script: they must not be there either.
  assert.deepEqual([...vm.runInContext('[typeof twice, typeof helperState, typeof LIMIT, typeof codeState, typeof Parse]', context)],
    ['undefined', 'undefined', 'undefined', 'undefined', 'undefined']);
  // The included code still serves the rules: 2*5 + 2.
  assert.equal(vm.runInContext('const p = new Calc(); p.parse(Calc.NUM, 5); p.parse(Calc.PLUS); p.parse(Calc.NUM, 2); p.parse(0)', context), 12);
});

test('without %name the parser is called Parse', () => {
  const g = generate('s(A) ::= X(B). { A = B; }\n');
  const Parse = require(g.js);
  assert.equal(Parse.name, 'Parse');
  assert.equal(Parse.Parse, Parse);
  assert.equal(feed(new Parse(), 'X=7'), 7);
});
