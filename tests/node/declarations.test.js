// The TypeScript declarations of -t, checked with the real compiler (tsc
// --strict --noEmit): a program that uses the parser as it is meant to be
// used compiles, and each misuse fails with its own error.  Both module
// kinds; the token codes of the declarations agree with the built parser.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { generate, skipUnless, SMALL } = require('./helpers');

const TSC = path.join(__dirname, '..', 'node_modules', 'typescript', 'bin', 'tsc');
const noTsc = skipUnless(fs.existsSync(TSC), 'TypeScript is not installed (npm ci in tests/)');

const CALC = (types) => `
%name Calc
${types}
%left PLUS.
prog(A) ::= expr(B). { A = B; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= NUM(N). { A = N; }
`;

// Compiles the files (name => text) in `dir` in one run; returns the error
// codes reported for each file.
function tsc(dir, files, options) {
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, name), text);
  const r = spawnSync(process.execPath, [TSC, '--strict', '--noEmit', '--target', 'es2020',
    '--lib', 'es2020', ...options, ...Object.keys(files)], { cwd: dir, encoding: 'utf8' });
  const errors = Object.fromEntries(Object.keys(files).map((f) => [f, []]));
  for (const m of r.stdout.matchAll(/^(\S+?)\(\d+,\d+\): error (TS\d+)/gm)) {
    (errors[m[1]] || (errors[m[1]] = [])).push(m[2]);
  }
  return { errors, output: r.stdout + r.stderr };
}

// The body of each program, after the import line.  Every "bad" program has
// exactly one fault, and the compiler must report exactly that one.
const FULL_USE = `
const p = new Calc();
p.parse(Calc.NUM, 2);
p.parse(p.PLUS);
p.parse(Calc.NUM, 40, { any: 'extra' });
const r: number | undefined = p.parse(0);
const plus: 1 = Calc.PLUS;
const next: string[] = p.expected();
p.trace((line: string) => { void line; }, '> ');
p.trace();
const name: string = Calc.tokenName(plus) + p.tokenName(2);
p.reset();
p.repair(true, { steps: 100, onrepair(edit) { void edit.expected.join(); } });
const edits: Calc.RepairRecord[] = p.repairs;
const kind: 'insert' | 'delete' | undefined = edits.length > 0 ? edits[0].kind : p.lastRepair?.[0]?.kind;
const message: string = p.errorMessage();
function report(e: unknown): string {
  const err = e as Calc.SyntaxError;
  const at: number | undefined = err.location?.start.column;
  const value: number | undefined = err.value;
  return err.message + err.token + err.expected.join() + String(at) + String(value);
}
export { r, next, name, kind, message, report };
`;
// The small form (--small) declares no tracing, expected() or repair: the
// same program without them, and their use is a misuse.
const USE = SMALL ? FULL_USE.replace('err.message + err.token + err.expected.join()', 'err.message + err.token')
  .replace('export { r, next, name, kind, message, report }', 'export { r, name, message, report }')
  .split('\n').filter((l) => !/expected|trace|repair|RepairRecord|lastRepair|edits|kind/.test(l)).join('\n') : FULL_USE;
const MISUSES = {
  'bad_token.ts': ['p.parse(Calc.NUMBER, 2);', 'TS2339'],
  'bad_value.ts': ["p.parse(Calc.NUM, 'two');", 'TS2345'],
  'bad_result.ts': ['const r: number = p.parse(0); void r;', 'TS2322'],
  'bad_code.ts': ['const c: 1 = Calc.NUM; void c;', 'TS2322'],
  'bad_method.ts': ['p.parse(Calc.NUM, 1, 2, 3);', 'TS2554'],
  // The codes are 0 (the end), PLUS and NUM: 1 and 2.
  'bad_number.ts': ['p.parse(3, 2);', 'TS2345'],
  ...(SMALL ? {
    'bad_trace.ts': ['p.trace();', 'TS2339'],
    'bad_expected.ts': ['p.expected();', 'TS2339'],
    'bad_repair.ts': ['p.repair(true);', 'TS2339'],
  } : { 'bad_repair.ts': ["p.repair(true, { steps: 'many' });", 'TS2322'] }),
  'bad_error.ts': ['const e = new SyntaxError() as Calc.SyntaxError; const t: number = e.token; void t; void p;', 'TS2322'],
};

function programs(importLine) {
  const files = { 'ok.ts': importLine + USE };
  for (const [file, [line]] of Object.entries(MISUSES)) {
    files[file] = `${importLine}\nconst p = new Calc();\n${line}\nexport {};\n`;
  }
  return files;
}

function expectMisuses(errors) {
  for (const [file, [, code]] of Object.entries(MISUSES)) assert.deepEqual(errors[file], [code], file);
}

test('CommonJS declarations: export =, typed values, and the misuses fail', { skip: noTsc }, () => {
  const g = generate(CALC('%token_type {number}\n%type prog {number}'), { flags: ['-t'] });
  const { errors, output } = tsc(g.dir, programs("import Calc = require('./gram.js');"),
    ['--module', 'commonjs']);
  assert.deepEqual(errors['ok.ts'], [], output);
  expectMisuses(errors);
  // The named export that require() also gives.
  const named = tsc(g.dir, { 'named.ts': "import Calc = require('./gram.js');\nconst C: typeof Calc = Calc.Calc;\nexport { C };\n" },
    ['--module', 'commonjs']);
  assert.deepEqual(named.errors['named.ts'], [], named.output);
});

test('ES module declarations with -m: the default and the named export', { skip: noTsc }, () => {
  const g = generate(CALC('%token_type {number}\n%default_type {number}'),
    { flags: ['-t', '-m'], template: 'esm' });
  const files = programs("import Calc, { Calc as Named } from './gram.js';\nconst same: typeof Named = Calc; void same;");
  const { errors, output } = tsc(g.dir, files, ['--module', 'es2022', '--moduleResolution', 'bundler']);
  assert.deepEqual(errors['ok.ts'], [], output);
  expectMisuses(errors);
});

test('without declared types the values are unknown', { skip: noTsc }, () => {
  const g = generate(CALC(''), { flags: ['-t'] });
  const files = {
    'ok.ts': "import Calc = require('./gram.js');\nconst p = new Calc();\np.parse(Calc.NUM, 'any value');\nconst r: unknown = p.parse(0);\nexport { r };\n",
    'bad.ts': "import Calc = require('./gram.js');\nconst p = new Calc();\nconst r: number | undefined = p.parse(0);\nexport { r };\n",
  };
  const { errors, output } = tsc(g.dir, files, ['--module', 'commonjs']);
  assert.deepEqual(errors, { 'ok.ts': [], 'bad.ts': ['TS2322'] }, output);
});

test('the declared token codes are those of the parser, with the prefix', () => {
  const g = generate(`%token_prefix TK_\nprog ::= A B.\nprog ::= C x D.\nx ::= B.`, { flags: ['-t'] });
  const dts = fs.readFileSync(path.join(g.dir, 'gram.d.ts'), 'utf8');
  const P = require(g.js);
  const declared = [...dts.matchAll(/^ {2}static readonly (\w+): (\d+);$/gm)].map((m) => [m[1], Number(m[2])]);
  const onInstances = [...dts.matchAll(/^ {2}readonly (\w+): (\d+);$/gm)].map((m) => [m[1], Number(m[2])]);
  const actual = ['TK_A', 'TK_B', 'TK_C', 'TK_D'].map((n) => [n, P[n]]);
  assert.deepEqual(declared.sort(), actual.sort());
  assert.deepEqual(onInstances.sort(), actual.sort());
  assert.match(dts, /^declare class Parse \{$/m);
  assert.match(dts, /^export = Parse;$/m);
});

// The guide's import forms of the CommonJS parser: the named import under
// every module setting (none given: an ES target makes tsc take ES
// modules); `import = require` only under a CommonJS-producing one, and the
// default import only where default imports of CommonJS are allowed.
test('CommonJS declarations under each module setting, in the forms the guide gives', { skip: noTsc }, () => {
  const g = generate(CALC('%token_type {number}\n%type prog {number}'), { flags: ['-t'] });
  const body = '\nconst p = new Calc();\np.parse(Calc.NUM, 2);\nconst r: number | undefined = p.parse(0);\nexport { r };\n';
  const forms = {
    'named.ts': "import { Calc } from './gram.js';",
    'required.ts': "import Calc = require('./gram.js');",
    'imported.ts': "import Calc from './gram.js';",
  };
  const settings = [
    [[], { 'named.ts': [], 'required.ts': ['TS1202'], 'imported.ts': ['TS1259'] }],
    [['--module', 'commonjs'], { 'named.ts': [], 'required.ts': [], 'imported.ts': ['TS1259'] }],
    [['--module', 'nodenext'], { 'named.ts': [], 'required.ts': [], 'imported.ts': [] }],
    [['--module', 'es2022', '--moduleResolution', 'bundler'], { 'named.ts': [], 'required.ts': ['TS1202'], 'imported.ts': [] }],
  ];
  for (const [options, want] of settings) {
    const files = Object.fromEntries(Object.entries(forms).map(([f, line]) => [f, line + body]));
    const { errors, output } = tsc(g.dir, files, options);
    assert.deepEqual(errors, want, `${options.join(' ')}\n${output}`);
  }
});

// %token_type and %type may name the user's own TypeScript types.
test("the value types may be the user's own types, imported by name", { skip: noTsc }, () => {
  const g = generate(`
%name Calc
%token_type {import('./ast.js').Token}
%type prog {import('./ast.js').Sum}
prog(A) ::= NUM(B). { A = { total: B.n }; }
`, { flags: ['-t'] });
  const ast = 'export interface Token { text: string; n: number }\nexport interface Sum { total: number }\n';
  const head = "import { Calc } from './gram.js';\nimport type { Sum } from './ast.js';\nconst p = new Calc();\n";
  const { errors, output } = tsc(g.dir, {
    'ast.ts': ast,
    'ok.ts': head + "p.parse(Calc.NUM, { text: '2', n: 2 });\nconst s: Sum | undefined = p.parse(0);\nexport { s };\n",
    'bad.ts': head + 'p.parse(Calc.NUM, 2);\nexport {};\n',
  }, []);
  assert.deepEqual(errors, { 'ast.ts': [], 'ok.ts': [], 'bad.ts': ['TS2345'] }, output);
  // The parser itself runs on such values.
  const P = require(g.js);
  const p = new P();
  p.parse(P.NUM, { text: '2', n: 2 });
  assert.deepEqual(p.parse(0), { total: 2 });
});

test('a parser with a %lexer block declares its text API, locations and modes', { skip: noTsc }, () => {
  const g = generate(`%name Calc\n%token_type {number}\n%type prog {number}\n%left PLUS.\n%lexer {\n  skip "\\\\s+"\n  NUM "\\\\d+" { return Number(text); }\n  PLUS '+'\n  mode other { PLUS '-' }\n}\nprog(A) ::= expr(B). { A = B; }\nexpr(A) ::= expr(B) PLUS expr(C). { A = B + C; }\nexpr(A) ::= NUM(N). { A = N; }\n`, { flags: ['-t'] });
  const head = "import Calc = require('./gram.js');\nconst p = new Calc();\n";
  const files = {
    'ok.ts': head + `const r: number | undefined = p.parseText('1 + 2');
p.write('1 +'); p.write(' 2'); const e: number | undefined = p.end();
const loc: Calc.Location | undefined = p.yylloc;
const line: number | undefined = loc?.start.line;
const toks: Calc.Token[] = Calc.tokenize('1+2', undefined, 'other', { scale: 1 });
p.tokenize('1', (code: number, value: unknown, text: string, at: Calc.Location) => { void [code, value, text, at]; });
Calc.tokenize('1', (code, value, text, at) => { void [code + 1, value, text.length, at.start.column]; });
p.begin('other');
p.parse(Calc.NUM, 1, undefined, { start: { offset: 0, line: 1, column: 1 }, end: { offset: 1, line: 1, column: 2 } });
const bad: boolean = Calc.lexError === p.lexError;
export { r, e, line, toks, bad };
`,
    'bad_mode.ts': head + "p.begin('nomode');\nexport {};\n",
    'bad_text.ts': head + 'p.parseText(42);\nexport {};\n',
    // A character that no pattern matches comes with its text as the value.
    'lexed_value.ts': head + 'declare const e: Calc.SyntaxError;\n' +
      (SMALL ? 'const r = { value: undefined };\n' : 'declare const r: Calc.RepairRecord;\n') +
      'const ok: number | string | undefined = e.value ?? r.value;\nconst bad: number | undefined = e.value;\n' +
      'export { ok, bad };\n',
  };
  const { errors, output } = tsc(g.dir, files, ['--module', 'commonjs']);
  const expected = { 'ok.ts': [], 'bad_mode.ts': ['TS2345'], 'bad_text.ts': ['TS2345'], 'lexed_value.ts': ['TS2322'] };
  assert.deepEqual(errors, expected, output);
  // The ES module's declarations: the same program through its default import.
  const m = generate(fs.readFileSync(path.join(g.dir, 'gram.y'), 'utf8'), { flags: ['-t', '-m'], template: 'esm' });
  const esm = Object.fromEntries(Object.entries(files).map(([f, text]) =>
    [f, text.replace("import Calc = require('./gram.js');", "import Calc from './gram.js';")]));
  const r = tsc(m.dir, esm, ['--module', 'es2022', '--moduleResolution', 'bundler']);
  assert.deepEqual(r.errors, expected, r.output);
});
