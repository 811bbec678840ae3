// The built-in lexer against moo, Chevrotain's lexer, Jison's lexer and the
// JSON example's hand-written lexer, on a JSON document and on JavaScript-like
// text; JSON end to end against JSON.parse and Chevrotain; streaming memory;
// the generated file's size.  Prints ratios measured in this run.
//
//   node bench/lexer/run.js [--quick]
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const { makeJson, rng } = require('../runtime/data.js');

const BENCH = path.join(__dirname, '..');
const ROOT = path.join(BENCH, '..');
const OUT = path.join(BENCH, 'out', 'lexer');
const VESK = path.resolve(process.env.VESK || path.join(ROOT, 'build', 'vesk'));
const QUICK = process.argv.includes('--quick');
fs.mkdirSync(OUT, { recursive: true });

function generate(src, name) {
  fs.copyFileSync(src, path.join(OUT, `${name}.y`));
  const r = spawnSync(VESK, ['-q', `-T${path.join(ROOT, 'templates', 'veskpar.js')}`, `${name}.y`], { cwd: OUT, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`vesk ${name}.y: ${r.stderr}`);
  return path.join(OUT, `${name}.js`);
}

// The median of `runs` timings of fn (after one warm-up), in ms.
function time(fn, runs = QUICK ? 3 : 7) {
  fn();
  const t = [];
  for (let i = 0; i < runs; i++) {
    const t0 = process.hrtime.bigint();
    fn();
    t.push(Number(process.hrtime.bigint() - t0) / 1e6);
  }
  t.sort((a, b) => a - b);
  return t[t.length >> 1];
}

// ---- the JSON example's parser, with its %lexer block -------------------
const jsonDir = path.join(OUT, 'json');
fs.mkdirSync(jsonDir, { recursive: true });
for (const f of ['parser.y', 'parser.messages', 'json.js']) fs.copyFileSync(path.join(ROOT, 'examples', 'json', f), path.join(jsonDir, f));
{
  const r = spawnSync(VESK, ['-q', `-T${path.join(ROOT, 'templates', 'veskpar.js')}`, 'parser.y'], { cwd: jsonDir, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(r.stderr);
}
const JsonParser = require(path.join(jsonDir, 'parser.js'));
const jsonExample = require(path.join(jsonDir, 'json.js'));
const JsLike = require(generate(path.join(__dirname, 'js-like.y'), 'js-like'));

// ---- peers -----------------------------------------------------------------
const moo = require('moo');
const { createToken, Lexer: ChevLexer } = require('chevrotain');
const JisonLexer = require('jison-lex');

const jsonMoo = moo.compile({
  ws: { match: /[ \t\n\r]+/, lineBreaks: true },
  string: /"(?:[^"\\\u0000-\u001f]|\\["\\/bfnrt]|\\u[0-9a-fA-F]{4})*"/,
  number: /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/,
  punct: ['{', '}', '[', ']', ':', ','],
  word: ['true', 'false', 'null'],
});
const jsMoo = moo.compile({
  ws: { match: /[ \t\r\n]+/, lineBreaks: true },
  comment: /\/\/[^\n]*/,
  block: { match: /\/\*(?:[^*]|\*+[^*/])*\*+\//, lineBreaks: true },
  name: { match: /[A-Za-z_$][\w$]*/, type: moo.keywords({ kw: ['function', 'return', 'if', 'else', 'var', 'const'] }) },
  number: /(?:0x[0-9a-fA-F]+|(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?)/,
  string: /"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/,
  punct: ['===', '!==', '==', '!=', '<=', '>=', '&&', '||', '=>', '++', '--', '+=', '-=',
    '{', '}', '(', ')', '[', ']', ';', ',', '.', '<', '>', '+', '-', '*', '/', '%', '=', '!', '&', '|', '?', ':'],
});

function chevrotainLexer(defs) {
  return new ChevLexer(defs.map(([name, pattern, skip]) => createToken(skip ? { name, pattern, group: ChevLexer.SKIPPED } : { name, pattern })),
    { positionTracking: 'full' });
}
const jsonChev = chevrotainLexer([['WS', /[ \t\n\r]+/, true], ['STRING', /"(?:[^"\\\u0000-\u001f]|\\["\\/bfnrt]|\\u[0-9a-fA-F]{4})*"/],
  ['NUMBER', /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/], ['P', /[{}[\]:,]/], ['W', /true|false|null/]]);
const jsChev = chevrotainLexer([['WS', /[ \t\r\n]+/, true], ['C1', /\/\/[^\n]*/, true], ['C2', /\/\*(?:[^*]|\*+[^*/])*\*+\//, true],
  ['NAME', /[A-Za-z_$][\w$]*/], ['NUMBER', /0x[0-9a-fA-F]+|(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/],
  ['STRING', /"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/],
  ['PUNCT', /===|!==|==|!=|<=|>=|&&|\|\||=>|\+\+|--|\+=|-=|[{}()[\];,.<>+\-*/%=!&|?:]/]]);

const jsonJison = new JisonLexer({
  rules: [['[ \\t\\n\\r]+', '/* skip */'], ['"(?:[^"\\\\]|\\\\.)*"', "return 'STRING';"],
    ['-?(?:0|[1-9][0-9]*)(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?', "return 'NUMBER';"],
    ['[{}\\[\\]:,]', 'return yytext;'], ['true|false|null', 'return yytext;'], ['$', "return 'EOF';"]],
});

function countMoo(lexer, text) {
  lexer.reset(text);
  let n = 0;
  while (lexer.next() !== undefined) n++;
  return n;
}
function countChev(lexer, text) {
  const r = lexer.tokenize(text);
  if (r.errors.length) throw new Error(r.errors[0].message);
  return r.tokens.length;
}
function countJison(lexer, text) {
  lexer.setInput(text);
  let n = 0;
  for (;;) {
    const t = lexer.lex();
    if (t === 'EOF' || t === 1) return n;
    n++;
  }
}
function countVesk(P, text) {
  let n = 0;
  P.tokenize(text, (code) => {
    if (code < 0) throw new Error('lexical error');
    n++;
  });
  return n;
}
function countHand(text) {
  const lexer = new jsonExample.Lexer(text);
  let n = 0;
  while (lexer.next() !== 0) n++;
  return n;
}

// JavaScript-like text: about 5 MB of statements.
function jsText(bytes) {
  const r = rng(5);
  const pick = (a) => a[Math.floor(r() * a.length)];
  const names = ['alpha', 'beta', 'x', 'y', 'count', 'result', 'node', 'value', 'list', '$el', '_tmp', 'ifx'];
  const parts = [];
  let size = 0;
  while (size < bytes) {
    const k = r();
    let s;
    if (k < 0.1) s = `function ${pick(names)}(${pick(names)}, ${pick(names)}) {\n`;
    else if (k < 0.2) s = `  if (${pick(names)} === ${Math.floor(r() * 1000)}) return ${pick(names)};\n`;
    else if (k < 0.3) s = `  // ${pick(names)} is ${pick(names)}\n`;
    else if (k < 0.35) s = `  /* a block * comment */\n`;
    else if (k < 0.55) s = `  const ${pick(names)} = "a string ${pick(names)}\\n" + '${pick(names)}';\n`;
    else if (k < 0.75) s = `  var ${pick(names)} = ${pick(names)}.${pick(names)}(${(r() * 100).toFixed(2)}, 0x${Math.floor(r() * 65535).toString(16)});\n`;
    else if (k < 0.9) s = `  ${pick(names)} += ${pick(names)} * (${pick(names)} - 1e3) / 2;\n`;
    else s = '}\n';
    parts.push(s);
    size += s.length;
  }
  return parts.join('');
}

function row(label, ms, bytes, tokens) {
  const mbs = bytes / 1048576 / (ms / 1000);
  console.log(`  ${label.padEnd(34)} ${ms.toFixed(1).padStart(8)} ms ${mbs.toFixed(1).padStart(7)} MB/s ${(tokens / ms / 1000).toFixed(2).padStart(6)} Mtok/s`);
  return ms;
}

const json = makeJson(QUICK ? 1 << 20 : 5 << 20).text;
const js = jsText(QUICK ? 1 << 20 : 5 << 20);
const results = {};

console.log(`Lexing a JSON document (${(json.length / 1048576).toFixed(1)} MB, ${countVesk(JsonParser, json)} tokens)`);
{
  const n = countVesk(JsonParser, json);
  for (const [name, f, want] of [
    ['vesk built-in (tokenize, callback)', () => countVesk(JsonParser, json), n],
    ['JSON example hand-written lexer', () => countHand(json), n],
    ['moo 0.5.2', () => countMoo(jsonMoo, json), null],
    ['Chevrotain 11.2.0 lexer', () => countChev(jsonChev, json), n],
    ['Jison 0.4.18 lexer (jison-lex)', () => countJison(jsonJison, json), n],
  ]) {
    const got = f();
    if (want !== null && got !== want) throw new Error(`${name}: ${got} tokens, not ${want}`);
    results[`json ${name}`] = row(name, time(f, name.startsWith('Jison') ? 3 : undefined), json.length, n);
  }
}
console.log(`Lexing JavaScript-like text (${(js.length / 1048576).toFixed(1)} MB, ${countVesk(JsLike, js)} tokens)`);
{
  const n = countVesk(JsLike, js);
  for (const [name, f] of [
    ['vesk built-in (tokenize, callback)', () => countVesk(JsLike, js)],
    ['moo 0.5.2', () => countMoo(jsMoo, js)],
    ['Chevrotain 11.2.0 lexer', () => countChev(jsChev, js)],
  ]) {
    f();
    results[`js ${name}`] = row(name, time(f), js.length, n);
  }
}
console.log('JSON text end to end (text in, value out)');
{
  const chevJson = require('../runtime/grammars/chevrotain.js').jsonText({ text: json });
  const n = countVesk(JsonParser, json);
  const expected = JSON.stringify(JSON.parse(json));
  for (const [name, f] of [
    ['vesk parseText', () => jsonExample.parseText(json)],
    ['vesk + hand-written lexer', () => jsonExample.parse(json)],
    ['JSON.parse', () => JSON.parse(json)],
    ['Chevrotain 11.2.0 (lexer + parser)', chevJson],
  ]) {
    if (JSON.stringify(f()) !== expected) throw new Error(`${name}: a different value`);
    results[`e2e ${name}`] = row(name, time(f), json.length, n);
  }
}

const ratio = (a, b) => (results[b] / results[a]).toFixed(2);
console.log('Ratios (higher is better for vesk)');
console.log(`  lexing JSON, vesk over moo:                ${ratio('json vesk built-in (tokenize, callback)', 'json moo 0.5.2')}x (target 2)`);
console.log(`  lexing JS-like, vesk over moo:             ${ratio('js vesk built-in (tokenize, callback)', 'js moo 0.5.2')}x (target 2)`);
console.log(`  lexing JSON, vesk over the hand-written:   ${ratio('json vesk built-in (tokenize, callback)', 'json JSON example hand-written lexer')}x (target 1)`);
console.log(`  lexing JSON, vesk over Chevrotain:         ${ratio('json vesk built-in (tokenize, callback)', 'json Chevrotain 11.2.0 lexer')}x`);
console.log(`  lexing JSON, vesk over Jison:              ${ratio('json vesk built-in (tokenize, callback)', 'json Jison 0.4.18 lexer (jison-lex)')}x`);
console.log(`  JSON end to end, vesk over JSON.parse:     ${ratio('e2e vesk parseText', 'e2e JSON.parse')}x (target 0.5)`);
console.log(`  JSON end to end, vesk over Chevrotain:     ${ratio('e2e vesk parseText', 'e2e Chevrotain 11.2.0 (lexer + parser)')}x (target 4)`);

// ---- streaming: peak memory of 200 MB in 64 KB chunks against 2 MB --------
function streamPeak(megabytes) {
  const script = `
    const P = require(${JSON.stringify(path.join(OUT, 'js-like.js'))});
    const base = ${JSON.stringify(js.slice(0, 1 << 16))};
    const chunks = Math.ceil(${megabytes} * 16);
    const p = new P();
    for (let i = 0; i < chunks; i++) p.write(Buffer.from(base).toString('latin1'));
    p.end();
    console.log(process.resourceUsage().maxRSS);`;
  const r = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(r.stderr);
  return Number(r.stdout) / 1024;
}
{
  const small = streamPeak(2);
  const big = streamPeak(QUICK ? 20 : 200);
  console.log(`Streaming in 64 KB chunks: peak RSS ${small.toFixed(1)} MB for 2 MB, ${big.toFixed(1)} MB for ${QUICK ? 20 : 200} MB (ratio ${(big / small).toFixed(2)}, target 2)`);
}

// ---- generated file sizes ---------------------------------------------------
{
  const sizes = (file) => {
    const b = fs.readFileSync(file);
    return `${(b.length / 1024).toFixed(1)} KB raw, ${(zlib.gzipSync(b, { level: 9 }).length / 1024).toFixed(1)} KB gzipped`;
  };
  console.log('Generated JSON parsers (text in, value out)');
  console.log(`  vesk (examples/json with %lexer)  ${sizes(path.join(jsonDir, 'parser.js'))}`);
  const jisonOut = path.join(OUT, 'jison-json-text.js');
  const r = spawnSync(process.execPath, [path.join(BENCH, 'node_modules', 'jison', 'lib', 'cli.js'),
    path.join(BENCH, 'runtime', 'grammars', 'json-text.jison'), '-o', jisonOut], { encoding: 'utf8' });
  if (r.status === 0) console.log(`  Jison 0.4.18 (json-text.jison)    ${sizes(jisonOut)}`);
  // Lezer writes the tables only; its runtime (@lezer/lr and @lezer/common)
  // comes beside them, and it builds a syntax tree rather than values.
  const { buildParserFile } = require('@lezer/generator');
  const lezerOut = path.join(OUT, 'lezer-json.js');
  fs.writeFileSync(lezerOut, buildParserFile(fs.readFileSync(path.join(__dirname, 'json.grammar'), 'utf8'), { moduleStyle: 'cjs' }).parser);
  console.log(`  Lezer 1.7.1 (bench/lexer/json.grammar) ${sizes(lezerOut)}`);
  const runtime = path.join(OUT, 'lezer-runtime.js');
  fs.writeFileSync(runtime, Buffer.concat(['lr', 'common'].map((m) =>
    fs.readFileSync(path.join(BENCH, 'node_modules', '@lezer', m, 'dist', 'index.cjs')))));
  console.log(`  Lezer's runtime (@lezer/lr 1.4.2 + @lezer/common) ${sizes(runtime)}`);
}
