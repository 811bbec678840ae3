// The parts of the driver that the template keeps or drops (its conditional
// lines) and the small form (--small): every kept part names only what the
// file defines, the small driver parses exactly as the full one, and the
// small arithmetic parser, minified, parses real input.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { SOURCE_DIR, generate, minify, feed, skipUnless, tempDir } = require('./helpers');

const TERSER_DIR = path.join(SOURCE_DIR, 'tests', 'node_modules', 'terser');
const terser = fs.existsSync(TERSER_DIR) ? require(TERSER_DIR) : null;
const skip = skipUnless(terser !== null, 'no terser: run npm ci in tests/');

// A list of NUMs and sums, each ended by SEMI; the list may be empty.
const BASE = `
%left PLUS.
prog ::= list.
list ::= .
list ::= list item.
item ::= sum SEMI.
sum ::= NUM.
sum ::= sum PLUS sum.
`;

// One grammar for each fact the template tests: each turns one part on.
const VARIANTS = {
  plain: BASE,
  lexer: `%lexer {\n  skip "[ ]+"\n  NUM "[0-9]+"\n  PLUS '+'\n  SEMI ';'\n}\n${BASE}`,
  locations: `${BASE}item ::= NUM(A) NUM SEMI. { this.yyextra = @@A; }\n`,
  fallback: `%fallback NUM WORD.\n${BASE}item ::= WORD SEMI.\n`,
  wildcard: `%wildcard ANY.\n${BASE}item ::= PLUS ANY SEMI.\n`,
  fallback_and_wildcard: `%fallback NUM WORD.\n%wildcard ANY.\n${BASE}item ::= WORD ANY SEMI.\n`,
  error_symbol: `${BASE}item ::= error SEMI.\n`,
  syntax_error: `%syntax_error { this.seen = this.errorMessage(); }\n${BASE}`,
  stack_overflow: `%stack_size 8\n%stack_overflow { this.full = true; }\n${BASE}`,
  stack_limit: `%stack_size 8\n${BASE}`,
  repair: `%repair { 0 }\n${BASE}`,
  destructors: `%token_destructor { this.freed = (this.freed || 0) + 1; }\n${BASE}`,
  symbol_codes: `${BASE}item ::= HASH NUM(A) SEMI. { this.code = @A; }\n`,
  accept_code: `%parse_accept { this.done = true; }\n%parse_failure { this.failed = true; }\n${BASE}`,
};
const FORMS = { full: [], small: ['--small'] };
// The variants whose small form is the small driver.
const LEAN = new Set(['plain', 'fallback', 'wildcard', 'fallback_and_wildcard', 'stack_limit', 'accept_code']);

// The names a file reads but never declares, less those of the language
// and of Node (globalThis), and `module`, which the CommonJS file tests for.
async function undeclared(file, asModule) {
  const r = await terser.minify(fs.readFileSync(file, 'utf8'),
    { compress: false, mangle: false, module: asModule, output: { ast: true, code: false } });
  r.ast.figure_out_scope();
  return [...r.ast.globals.keys()].filter((n) => !(n in globalThis) && n !== 'module');
}

test('every part the template keeps names only what the parser file defines', { skip }, async () => {
  for (const [variant, grammar] of Object.entries(VARIANTS)) {
    for (const [form, flags] of Object.entries(FORMS)) {
      for (const template of ['cjs', 'esm']) {
        const g = generate(grammar, { flags: [...flags, '-q'], template, tag: `facts-${variant}` });
        assert.deepEqual(await undeclared(g.js, template === 'esm'), [], `${variant} ${form} ${template}`);
      }
      // And the parser runs: a valid input, then a bad one.
      const built = generate(grammar, { flags: [...flags, '-q'] });
      // The small driver is there exactly when the guide says: in the small
      // form of a grammar that needs none of the careful path.
      const lean = form === 'small' && LEAN.has(variant);
      assert.equal(!fs.readFileSync(built.js, 'utf8').includes('function yyParseCarefully'), lean, `${variant} ${form}`);
      const P = require(built.js);
      const p = new P();
      assert.equal(feed(p, 'NUM=1 PLUS NUM=2 SEMI NUM=3 SEMI'), undefined, `${variant} ${form}`);
      if (variant === 'syntax_error') {
        feed(p, 'SEMI NUM=1 SEMI');
        assert.match(p.seen, /^unexpected SEMI/, `${variant} ${form}`);
      } else if (variant !== 'repair') {
        assert.throws(() => feed(p, 'NUM=1 SEMI SEMI'),
          (e) => e instanceof SyntaxError && e.token === 'SEMI' && /^unexpected SEMI/.test(e.message),
          `${variant} ${form}`);
      }
    }
  }
});

// The outcome of feeding codes[] and then the end of the input: the value,
// the name of the token of the SyntaxError, or an overflow; then the same
// parser takes `after`, which shows the error left it ready for a new input.
function outcome(P, codes, after) {
  const p = new P();
  const run = (list) => {
    try {
      for (const [code, value] of list) p.parse(code, value);
      return { value: p.parse(0) };
    } catch (e) {
      // A stack overflow's message differs between the forms; its kind not.
      if (e instanceof RangeError) return { overflow: true };
      if (!(e instanceof SyntaxError)) throw e;
      return { error: e.token, message: e.message.replace(/, expected .*$/, '') };
    }
  };
  return [run(codes), run(after)];
}

// The benchmark's seeded PRNG, so that a failure repeats.
const { rng } = require(path.join(SOURCE_DIR, 'bench', 'runtime', 'data.js'));

// Values flow through empty rules, unit rules and precedence; the full
// driver is the reference for the small one.
const VALUES = `
%left PLUS MINUS.
%left TIMES.
prog(P) ::= list(L). { P = L; }
list(L) ::= . { L = []; }
list(L) ::= list(A) e(E) SEMI. { L = A.concat([E]); }
list(L) ::= list(A) opt(O) COMMA. { L = A.concat([O]); }
opt(O) ::= . { O = null; }
opt(O) ::= e(E). { O = E; }
e(A) ::= e(B) PLUS e(C). { A = B + C; }
e(A) ::= e(B) MINUS e(C). { A = B - C; }
e(A) ::= e(B) TIMES e(C). { A = B * C; }
e(A) ::= LP e(B) RP. { A = B; }
e(A) ::= NUM(N). { A = N; }
`;

test('a template that does not know the small form is refused with --small', () => {
  const mini = path.join(SOURCE_DIR, 'tests', 'templates', 'mini.js');
  const g = generate(BASE, { flags: ['-q', '--small'], template: mini, allowFailure: true });
  assert.equal(g.status, 1);
  assert.equal(g.stderr, 'The template does not know the small form: --small needs one that tests it ("//#if small").\n' +
    `note: the template is "${mini}".\n`);
  assert.equal(generate(BASE, { flags: ['-q'], template: mini }).status, 0);
});

// The facts as the guide lists them, for the note that follows a fault.
const FACTS = 'lexer, locations, fallback, wildcard, error_symbol, syntax_error, parse_failure, messages, ' +
  'stack_overflow, empty_rules, small, trace, expected, repair and lean';

test('a template with an unknown condition or an unmatched marker is refused, naming the line and the file', () => {
  const template = fs.readFileSync(path.join(SOURCE_DIR, 'tests', 'templates', 'mini.js'), 'utf8');
  const cases = [
    [`//#if lexer\n${template}//#endif\n`, null],
    [`//#if nothing\n//#endif\n${template}`, 'line 1: unknown condition "nothing"'],
    [`${template}//#endif\n`, `line ${template.split('\n').length}: "//#endif" without "//#if"`],
    [`//#if !small\n${template}`, 'line 1: a "//#if" without its "//#endif"'],
    // Markers of other preprocessors would be copied as comments, their regions lost.
    [`//#if lexer\n//#elif small\n//#endif\n${template}`, 'line 2: "//#elif" is no marker: the markers are "//#if", "//#else" and "//#endif"'],
    [`//#ifdef small\n${template}`, 'line 1: "//#ifdef" is no marker: the markers are "//#if", "//#else" and "//#endif"'],
    [`//#if lexer\n//#else if small\n//#endif\n${template}`, 'line 2: "//#else" takes no condition: nest an "//#if" in it'],
  ];
  for (const [text, fault] of cases) {
    const dir = tempDir('marker');
    fs.writeFileSync(path.join(dir, 'bad.js'), text);
    const g = generate(BASE, { dir, flags: ['-q'], template: path.join(dir, 'bad.js'), allowFailure: true });
    if (fault === null) {
      // A region whose fact does not hold drops the whole template here.
      assert.equal(g.status, 0, g.stderr);
    } else {
      assert.equal(g.status, 1, fault);
      assert.equal(g.stderr, `The parser driver template is faulty at ${fault}.\n` +
        `note: the template is "${path.join(dir, 'bad.js')}"; the facts that "//#if" may test are ${FACTS}.\n`);
    }
  }
});

test('the small driver gives the values and errors of the full one on random input', { timeout: 120000 }, () => {
  const Full = require(generate(VALUES, { flags: ['-q'], tag: 'full' }).js);
  const Small = require(generate(VALUES, { flags: ['-q', '--small'], tag: 'small' }).js);
  const names = ['NUM', 'PLUS', 'MINUS', 'TIMES', 'LP', 'RP', 'SEMI', 'COMMA'];
  const next = rng(28);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const e = (depth) => (depth === 0 || next() < 0.4 ? ['NUM']
    : next() < 0.2 ? ['LP', ...e(depth - 1), 'RP'] : [...e(depth - 1), pick(['PLUS', 'MINUS', 'TIMES']), ...e(depth - 1)]);
  // A sentence of the grammar; half of them then get one random edit, so
  // that both long valid inputs and errors at every place come up.
  const sentence = () => {
    const out = [];
    for (let n = Math.floor(next() * 5); n > 0; n--) {
      if (next() < 0.3) out.push(...(next() < 0.5 ? [] : e(3)), 'COMMA');
      else out.push(...e(3), 'SEMI');
    }
    if (next() < 0.5) {
      const at = Math.floor(next() * (out.length + 1));
      const edit = Math.floor(next() * 3);
      if (edit === 0) out.splice(at, 0, pick(names));
      else if (edit === 1) out.splice(at, 1);
      else out[at] = pick(names);
    }
    return out.filter(Boolean).map((name) => [Full[name], Math.floor(next() * 10)]);
  };
  let accepted = 0;
  let rejected = 0;
  for (let i = 0; i < 2000; i++) {
    const codes = sentence();
    const after = [[Full.NUM, 4], [Full.SEMI, undefined]];
    const want = outcome(Full, codes, after);
    assert.deepEqual(outcome(Small, codes, after), want, JSON.stringify(codes));
    if (want[0].error === undefined) accepted++;
    else rejected++;
  }
  // Both kinds of input were tried, many times.
  assert.ok(accepted > 100 && rejected > 100, `${accepted} accepted, ${rejected} rejected`);
});

// A grammar of tests/diff's random ones, each rule's code building its
// parse tree as a string, so that two parsers agree only on the same parse.
function withTrees(text) {
  let n = 0;
  return text.replace(/^(\w+) ::=((?: \w+)*)\.$/gm, (line, lhs, rhs) => {
    const syms = rhs.split(' ').filter(Boolean);
    const labels = syms.map((_, i) => `V${i}`);
    const body = labels.length ? labels.map((l) => ` + ' ' + ${l}`).join('') : '';
    return `${lhs}(L) ::=${syms.map((x, i) => ` ${x}(${labels[i]})`).join('')}. { L = '(${n++}'${body} + ')'; }`;
  });
}

test('on random grammars the small driver makes the parses and errors of the full one', { timeout: 120000 }, () => {
  const { randomGrammar } = require(path.join(SOURCE_DIR, 'tests', 'diff', 'random_grammar.js'));
  const { sequences } = require(path.join(SOURCE_DIR, 'tests', 'diff', 'sentences.js'));
  const { readGrammar } = require(path.join(SOURCE_DIR, 'tests', 'diff', 'grammar.js'));
  let accepted = 0;
  let overflows = 0;
  for (let seed = 1; seed <= 30; seed++) {
    const text = randomGrammar(seed);
    const grammar = withTrees(text);
    // Conflicts make the run fail, but the parser is written all the same.
    // Every third grammar without compression (-c), every third with its
    // states unsorted (-r): other table layouts for the small tables.
    const flags = ['-q', ...[[], ['-c'], ['-r']][seed % 3]];
    const Full = require(generate(grammar, { flags, allowFailure: true, tag: `rand-full-${seed}` }).js);
    const Small = require(generate(grammar, { flags: [...flags, '--small'], allowFailure: true, tag: `rand-small-${seed}` }).js);
    for (const { tokens } of sequences(readGrammar(text), { count: 60, seed, maxLen: 40 })) {
      const codes = tokens.map((t) => [Full[t], t]);
      const want = outcome(Full, codes, codes);
      assert.deepEqual(outcome(Small, codes, codes), want, `grammar ${seed}: ${tokens.join(' ')}`);
      if (want[0].overflow) overflows++;
      if (want[0].value !== undefined) accepted++;
    }
  }
  assert.ok(accepted > 200 && overflows > 0, `${accepted} inputs accepted, ${overflows} overflows`);
});

test('the small form leaves out tracing, expected() and repair, and keeps the rest of the API', () => {
  const P = require(generate(VALUES, { flags: ['-q', '--small'] }).js);
  const p = new P();
  for (const absent of ['trace', 'expected', 'repair']) assert.equal(p[absent], undefined, absent);
  assert.equal(p.errorMessage(), '', 'a string, as declared, before any error');
  assert.equal(P.tokenName(P.NUM), 'NUM');
  assert.equal(p.tokenName(0), '$');
  assert.equal(p.NUM, P.NUM);
  // A partial parse dropped by reset(), then a location in the message.
  feed(p, 'NUM=1 PLUS', undefined, false);
  p.reset();
  assert.deepEqual(feed(p, 'NUM=1 PLUS NUM=2 SEMI'), [3]);
  const loc = { start: { offset: 4, line: 2, column: 3 }, end: { offset: 5, line: 2, column: 4 } };
  p.parse(P.NUM, 1);
  assert.throws(() => p.parse(P.NUM, 2, undefined, loc), (e) => {
    assert.equal(e.message, '2:3: unexpected NUM');
    assert.equal(e.location, loc);
    assert.equal(e.value, 2);
    assert.equal(e.expected, undefined);
    return true;
  });
  assert.equal(p.errorMessage(), 'unexpected NUM');
  // An exception from an action reaches the caller and drops the input.
  const Throws = require(generate(`prog(P) ::= e(E). { P = E; }\ne(A) ::= NUM(N). { if (N === 0) throw new Error('zero'); A = N; }\n`,
    { flags: ['-q', '--small'] }).js);
  const t = new Throws();
  assert.throws(() => feed(t, 'NUM=0'), /zero/);
  assert.equal(feed(t, 'NUM=1'), 1);
  // A token code that is no terminal is the caller's bug.
  assert.throws(() => p.parse(99), RangeError);
});

// A %syntax_error written for the full form reads this.lastRepair as the
// guide's example does (null: no repair was made); the small form of a
// grammar without %repair has no repair, and must read the same.
test('%syntax_error code that reads this.lastRepair runs alike in both forms', () => {
  const grammar = `%syntax_error {
  const repaired = this.lastRepair !== null && this.lastRepair.length > 0;
  this.yyextra.push(repaired ? 'repaired' : this.errorMessage());
}
prog ::= list.
list ::= .
list ::= list item.
item ::= NUM SEMI.
item ::= error SEMI.
`;
  for (const [form, flags] of Object.entries(FORMS)) {
    const P = require(generate(grammar, { flags: ['-q', ...flags], tag: `lastrepair-${form}` }).js);
    const seen = [];
    feed(new P(), 'NUM SEMI SEMI NUM SEMI NUM SEMI NUM NUM SEMI', seen);
    assert.equal(seen.length, 2, form);
    for (const m of seen) assert.match(m, /^unexpected (SEMI|NUM)/, form);
  }
});

// The small driver refuses no calls from the grammar's code; one that
// changes the stack under a reduction must still end, with an exception,
// and leave the parser ready for a new input.
test('reset() or parse() from an action of the small driver ends in an exception', { timeout: 20000 }, () => {
  const P = require(generate(`%left PLUS.
prog(P) ::= e(E). { P = E; }
e(A) ::= e(B) PLUS e(C). { A = B + C; if (this.yyextra === 'reset') this.reset(); else this.parse(0); }
e(A) ::= NUM(N). { A = N; }
`, { flags: ['-q', '--small'] }).js);
  for (const how of ['reset', 'parse']) {
    const p = new P();
    assert.throws(() => {
      for (const [code, value] of [[P.NUM, 1], [P.PLUS, 0], [P.NUM, 2], [0, 0]]) p.parse(code, value, how);
    }, Error, how);
    p.parse(P.NUM, 5);
    assert.equal(p.parse(0), 5, `${how}: a new input afterwards`);
  }
});

test('the small arithmetic parser, minified, computes random expressions and throws on bad ones', { skip, timeout: 120000 }, () => {
  const grammar = fs.readFileSync(path.join(SOURCE_DIR, 'bench', 'runtime', 'grammars', 'arith.y'), 'utf8');
  const g = generate(grammar, { flags: ['-q', '--small'], name: 'arith' });
  minify(g.js);
  const P = require(g.js);
  // The same modular arithmetic as the grammar's actions (the benchmark's
  // own definition), on a tree.
  const { ops: arith } = require(path.join(SOURCE_DIR, 'bench', 'runtime', 'data.js'));
  const ops = { PLUS: arith.add, MINUS: arith.sub, TIMES: arith.mul, DIVIDE: arith.div };
  const prec = { PLUS: 1, MINUS: 1, TIMES: 2, DIVIDE: 2 };
  const next = rng(1700);
  // A random tree, written out with parentheses where precedence needs them
  // (and now and then where it does not): returns [value, tokens].
  const expr = (depth) => {
    if (depth === 0 || next() < 0.3) {
      const n = Math.floor(next() * 2000);
      return [n, [['NUM', n]], 3];
    }
    const op = Object.keys(ops)[Math.floor(next() * 4)];
    let [a, ta, pa] = expr(depth - 1);
    let [b, tb, pb] = expr(depth - 1);
    // Left-associative: a right operand of equal precedence needs parentheses.
    const wrap = (t) => [['LPAREN'], ...t, ['RPAREN']];
    if (pa < prec[op] || next() < 0.1) ta = wrap(ta);
    if (pb <= prec[op] || next() < 0.1) tb = wrap(tb);
    return [ops[op](a, b), [...ta, [op], ...tb], prec[op]];
  };
  const p = new P();
  for (let i = 0; i < 300; i++) {
    const [value, tokens] = expr(6);
    for (const [name, v] of tokens) p.parse(P[name], v);
    assert.equal(p.parse(0), value, tokens.map((t) => t[1] !== undefined ? t[1] : t[0]).join(' '));
  }
  // The runtime benchmark's workload, nested up to 24 deep, against its own
  // evaluator: real input of 50,000 tokens.
  const { makeArith, A_NAMES } = require(path.join(SOURCE_DIR, 'bench', 'runtime', 'data.js'));
  const w = makeArith(50000, 28);
  for (let i = 0; i < w.count; i++) p.parse(P[A_NAMES[w.kinds[i]]], w.values[i]);
  assert.equal(p.parse(0), w.expected, 'the benchmark workload');
  // Bad input: the SyntaxError names the token; the parser goes on after it.
  const bad = [
    [[['NUM', 1], ['NUM', 2]], 'NUM', 'unexpected NUM'],
    [[['NUM', 1], ['PLUS']], '$', 'unexpected end of input'],
    [[['RPAREN']], 'RPAREN', 'unexpected RPAREN'],
    [[['LPAREN'], ['NUM', 1], ['TIMES'], ['RPAREN']], 'RPAREN', 'unexpected RPAREN'],
  ];
  for (const [tokens, token, message] of bad) {
    assert.throws(() => {
      for (const [name, v] of tokens) p.parse(P[name], v);
      p.parse(0);
    }, (e) => e instanceof SyntaxError && e.token === token && e.message === message, message);
    p.parse(P.NUM, 5);
    assert.equal(p.parse(0), 5, `after ${message}`);
  }
});
