// Parsers with a %lexer block read text: contextual keywords, locations,
// chunk boundaries, flat memory on a long stream, lexical errors with
// recovery, start conditions, module formats.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { spawnSync } = require('child_process');
const { build, generate, ownMessage } = require('./helpers');

// Statements of a small query language whose keywords are names wherever a
// name may stand; each statement's value is its words and its span.
const QUERY = String.raw`
%include { function span(l) { return l.start.line + ':' + l.start.column + '-' + l.end.line + ':' + l.end.column; } }
%token_type { any }
%syntax_error { this.errors.push((this.yylloc ? span(this.yylloc) : '-') + ' ' + JSON.stringify(this.yytext) + ' [' + this.expected().join(' ') + ']'); }
%lexer {
  skip "[ \t\r\n\u2028]+"
  SELECT 'select'
  FROM 'from'
  WHERE 'where'
  NAME "[A-Za-z_\u00c0-\u1fff\u{10000}-\u{10FFFF}][\w\u00c0-\u1fff\u{10000}-\u{10FFFF}]*"
  NUM "\d+" { return Number(text); }
  EQ '='
  SEMI ';'
  COMMA ','
}
prog(A) ::= stmts(B). { A = B; }
stmts(A) ::= . { A = []; }
stmts(A) ::= stmts(B) stmt(C). { A = B; A.push(C); }
stmt(A) ::= SELECT names(B) FROM NAME(C) where(D) SEMI(E). { A = { names: B, from: C, where: D, at: span(@@A), semi: span(@@E), offsets: [@@A.start.offset, @@A.end.offset] }; }
stmt(A) ::= error SEMI. { A = 'error'; }
names(A) ::= NAME(B). { A = [B]; }
names(A) ::= names(B) COMMA NAME(C). { A = B.concat([C]); }
where(A) ::= . { A = null; }
where(A) ::= WHERE NAME(B) EQ NUM(C). { A = [B, C]; }
`;

function parser(P) {
  const p = new P();
  p.errors = [];
  return p;
}

test('a keyword is a name where the grammar cannot take the keyword', () => {
  const P = build(QUERY, { tag: 'query' });
  const p = parser(P);
  const r = p.parseText('select select, from, where from from where where = 3;');
  assert.deepEqual(p.errors, []);
  assert.deepEqual(r.map((s) => [s.names, s.from, s.where]), [[['select', 'from', 'where'], 'from', ['where', 3]]]);
});

test('locations count lines after CRLF, CR, LF and U+2028, a tab as one column, astral characters as two', () => {
  const P = build(QUERY, { tag: 'query' });
  const src = 'select a\r\n,\tb from c;\rselect \u{1F600}x from d\u2028where e = 1\n;';
  const p = parser(P);
  const r = p.parseText(src);
  assert.deepEqual(p.errors, []);
  // Statement 1: "select" at 1:1 to ";" on line 2 (",\tb from c;" : ";" at column 11).
  // Statement 2 starts after "\r" on line 3; "\u{1F600}x" is columns 8-10;
  // U+2028 ends line 3, "where e = 1" is line 4, the ";" is on line 5.
  assert.deepEqual(r.map((s) => [s.at, s.semi]), [['1:1-2:12', '2:11-2:12'], ['3:1-5:2', '5:1-5:2']]);
  assert.deepEqual(r[1].names, ['\u{1F600}x']);
  const toks = P.tokenize(src);
  const last = toks[toks.length - 1];
  assert.deepEqual(last.loc, { start: { offset: src.length - 1, line: 5, column: 1 }, end: { offset: src.length, line: 5, column: 2 } });
  assert.equal(toks.find((t) => t.text === '\u{1F600}x').loc.start.offset, src.indexOf('\u{1F600}'));
});

// Line and column of an offset, counted afresh from the start of the text.
function place(src, offset) {
  let line = 1;
  let start = 0;
  for (let i = 0; i < offset; i++) {
    const c = src[i];
    if (c === '\r' || c === '\u2028' || c === '\u2029' || (c === '\n' && src[i - 1] !== '\r')) line++;
    if (c === '\r' || c === '\n' || c === '\u2028' || c === '\u2029') start = i + 1;
  }
  return { offset, line, column: offset - start + 1 };
}

test("every token's location is the place counted afresh, on random texts", () => {
  const P = build(QUERY, { tag: 'query' });
  const parts = ['select', 'ab', ' ', '\t', '\n', '\r', '\r\n', '\u2028', '\u{1F600}', '12', ';', '$', '\u00e9'];
  let seed = 5;
  const next = () => (seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296;
  for (let n = 0; n < 300; n++) {
    let src = '';
    for (let k = Math.floor(next() * 12); k > 0; k--) src += parts[Math.floor(next() * parts.length)];
    for (const t of P.tokenize(src)) {
      assert.deepEqual(t.loc, { start: place(src, t.loc.start.offset), end: place(src, t.loc.start.offset + t.text.length) },
        `${JSON.stringify(src)}: ${JSON.stringify(t.text)}`);
    }
  }
});

test('every split point of the input gives the same result and spans', () => {
  const P = build(QUERY, { tag: 'query' });
  const src = 'select ab, cd from \u{1F600}e\r\nwhere x = 12; select\tq from r;';
  const whole = parser(P).parseText(src);
  assert.equal(whole.length, 2);
  for (let k = 0; k <= src.length; k++) {
    for (const m of [k, Math.min(src.length, k + 3)]) {
      const p = parser(P);
      p.write(src.slice(0, k));
      p.write(src.slice(k, m));
      p.write(src.slice(m));
      assert.deepEqual(p.end(), whole, `split at ${k} and ${m}`);
      assert.deepEqual(p.errors, []);
    }
  }
});

test('a character no pattern matches is a syntax error at its place, and recovery goes on', () => {
  const P = build(QUERY, { tag: 'query' });
  const p = parser(P);
  const r = p.parseText('select a from b;\nselect $ from c;\nselect d from e where f = 1;');
  assert.deepEqual(p.errors, ['2:8-2:9 "$" [NAME]']);
  assert.deepEqual(r.map((s) => (s === 'error' ? s : s.from)), ['b', 'error', 'e']);
  const q = parser(P);
  q.parseText('select a from b where c = d;');
  assert.deepEqual(q.errors, ['1:27-1:28 "d" [NUM]']);
});

test('without %syntax_error a character no pattern matches throws a located SyntaxError', () => {
  const P = build(String.raw`
%lexer {
  skip "\s+"
  NUM "[0-9]+" { return Number(text); }
  PLUS '+'
}
%left PLUS.
total(T) ::= expr(E). { T = E; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= NUM(N). { A = N; }
`, { tag: 'throw' });
  assert.equal(new P().parseText('2 + 40'), 42);
  assert.throws(() => new P().parseText('2\n $ 3'), (e) => e instanceof SyntaxError &&
    e.message === ownMessage('2:2: unexpected character "$", expected end of input or PLUS') && e.token === 'character' &&
    e.location.start.offset === 3);
  assert.throws(() => new P().parseText('2 + + 3'), { message: ownMessage('1:5: unexpected PLUS "+", expected NUM') });
});

test('start conditions: a string mode switched from value code', () => {
  const P = build(String.raw`
%token_type { any }
%lexer {
  skip "\s+"
  OPEN '"' { this.begin('str'); }
  NAME "[a-z]+"
  mode str {
    CHARS "[^\"\\]+"
    ESC "\\." { return text[1] === 'n' ? '\n' : text[1]; }
    CLOSE '"' { this.begin('INITIAL'); }
  }
}
prog(A) ::= items(B). { A = B; }
items(A) ::= . { A = []; }
items(A) ::= items(B) item(C). { A = B.concat([C]); }
item(A) ::= NAME(B). { A = 'name:' + B; }
item(A) ::= OPEN parts(B) CLOSE. { A = 'str:' + B; }
parts(A) ::= . { A = ''; }
parts(A) ::= parts(B) CHARS(C). { A = B + C; }
parts(A) ::= parts(B) ESC(C). { A = B + C; }
`, { tag: 'modes' });
  assert.deepEqual(new P().parseText('ab "x y\\"z\\n" cd "" e'), ['name:ab', 'str:x y"z\n', 'name:cd', 'str:', 'name:e']);
});

test('a caller without the lexer passes locations as the fourth argument of parse', () => {
  const P = build(QUERY, { tag: 'query' });
  const p = parser(P);
  const at = (line, c1, c2) => ({ start: { offset: 0, line, column: c1 }, end: { offset: 0, line, column: c2 } });
  p.parse(P.SELECT, 'select', undefined, at(1, 1, 7));
  p.parse(P.NAME, 'a', undefined, at(1, 8, 9));
  p.parse(P.FROM, 'from', undefined, at(2, 1, 5));
  p.parse(P.NAME, 'b', undefined, at(2, 6, 7));
  p.parse(P.SEMI, ';', undefined, at(3, 1, 2));
  const r = p.parse(0);
  assert.deepEqual(r.map((s) => [s.at, s.semi]), [['1:1-3:2', '3:1-3:2']]);
});

test('the ES module parser reads text too', async () => {
  const g = generate(QUERY, { tag: 'esm', template: 'esm', name: 'query', flags: ['-m'] });
  const fs = require('fs');
  const mjs = path.join(g.dir, 'query.mjs');
  fs.renameSync(path.join(g.dir, 'query.js'), mjs);
  const P = (await import(mjs)).default;
  const p = parser(P);
  assert.deepEqual(p.parseText('select x from y;').map((s) => s.from), ['y']);
});

test('memory stays flat on a long stream', () => {
  const g = generate(String.raw`
%lexer {
  skip "\s+"
  NUM "\d+"
  NAME "[a-z]+"
  STR "\"[^\"]*\""
}
prog ::= items.
items ::= .
items ::= items item.
item ::= NUM.
item ::= NAME.
item ::= STR.
`, { tag: 'stream' });
  // 64 MB in 64 KB chunks: the heap after the stream within a few MB of the
  // heap after its first 2 MB (no copy of what was read is kept).
  const script = `
    const P = require(${JSON.stringify(g.js)});
    // Each chunk a string of its own, as a stream gives them.
    const bytes = Buffer.from('abc 123 "quoted text" '.repeat(2979).slice(0, 65536));
    const p = new P();
    let at2;
    let after;
    for (let i = 0; i < 1024; i++) {
      p.write(bytes.toString('latin1'));
      if (i === 32 || i === 1023) global.gc();
      if (i === 32) at2 = process.memoryUsage().heapUsed;
      if (i === 1023) after = process.memoryUsage().heapUsed;
    }
    p.end();
    console.log(JSON.stringify({ at2, after }));`;
  const r = spawnSync(process.execPath, ['--expose-gc', '-e', script], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const { at2, after } = JSON.parse(r.stdout);
  assert.ok(after < at2 + 4 * 1024 * 1024, `heap ${at2} after 2 MB, ${after} after 64 MB`);
});

// A token longer than a chunk: write() keeps the chunks it spans joined,
// and the scan reads on in each new chunk. Reading the joined text instead
// makes it one string again per chunk, a copy of the token so far each
// time, quadratic in the token's length. The property, free of time: while
// the token is unfinished nothing reads a string longer than two chunks;
// the whole token is made a string once, when it ends. And the tokens are
// those of the whole text, however it is cut.
test('a token of many chunks is read once, not joined again per chunk', () => {
  const P = build(String.raw`
%lexer {
  skip "\s+"
  NUM "\d+(\.\d+)?"
  STR "\"[^\"]*\""
  DOT '.'
}
prog ::= items.
items ::= .
items ::= items item.
item ::= NUM(T). { this.yyextra.push('NUM:' + T.length); }
item ::= STR(T). { this.yyextra.push('STR:' + T.length); }
item ::= DOT. { this.yyextra.push('DOT:1'); }
`);
  // Long strings, astral characters cut in two by a chunk's end, and a
  // NUM that backtracks: "9...9." is no NUM, so it ends before the dot,
  // in an earlier chunk than the scan reached.
  const long = 'x'.repeat(20000);
  const src = `"${long}" 12 "a\u{1F600}${long}\u{1F600}" ${'9'.repeat(5000)}. "x"`;
  const whole = P.tokenize(src).map((t) => `${t.token}:${t.text.length}`);
  assert.deepEqual(whole, ['STR:20002', 'NUM:2', 'STR:20007', 'NUM:5000', 'DOT:1', 'STR:3']);
  const oc = String.prototype.charCodeAt;
  const os = String.prototype.slice;
  for (const size of [1, 7, 64]) {
    const p = new P();
    const got = [];
    let longReads = 0;
    let longSlices = 0;
    String.prototype.charCodeAt = function (i) {
      if (this.length > 2 * size + 2) longReads++;
      return oc.call(this, i);
    };
    String.prototype.slice = function (from, to) {
      if (this.length > 2 * size + 2) longSlices++;
      return os.call(this, from, to);
    };
    try {
      for (let i = 0; i < src.length; i += size) p.write(os.call(src, i, i + size), got);
    } finally {
      String.prototype.charCodeAt = oc;
      String.prototype.slice = os;
    }
    p.end();
    assert.deepEqual(got, whole, `chunks of ${size}`);
    // Six tokens, each made a string once, and after each the rest of its
    // last chunk read from the joined text, made one string by then.
    assert.ok(longSlices <= 12, `chunks of ${size}: ${longSlices} slices of the joined text`);
    assert.ok(longReads <= 8 * (size + 8), `chunks of ${size}: ${longReads} reads of the joined text`);
  }
  // Chunks of random sizes, empty ones among them, on a text of short and
  // long tokens, astral characters in a string: the same tokens.
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const mixed = `1.5 "" 22. "${'y'.repeat(300)}" 3 "\u{1F600}\u{1F600}" 4`;
  const mixedWhole = P.tokenize(mixed).map((t) => `${t.token}:${t.text.length}`);
  for (let round = 0; round < 50; round++) {
    const p = new P();
    const got = [];
    for (let i = 0; i < mixed.length;) {
      const size = Math.floor(next() * 6);
      p.write(mixed.slice(i, i + size), got);
      i += size;
    }
    p.end();
    assert.deepEqual(got, mixedWhole, `round ${round}`);
  }
});

test('-g prints the %lexer block again after the rules', () => {
  const g = generate(String.raw`%lexer {
  skip "\s+"   // blanks
  NUM "\d+"
    priority 2 { return +text; }
  mode str { CH '\'' }
}
prog ::= NUM.
prog ::= CH.
`, { tag: 'reprint', flags: ['-g'] });
  assert.ok(g.stdout.endsWith(String.raw`prog ::= CH.
%lexer {
  skip "\s+"
  NUM "\d+" priority 2 { return +text; }
  mode str {
    CH '\''
  }
}
`), g.stdout);
});

test('an external tokenizer makes INDENT and DEDENT tokens, at every split point alike', () => {
  const P = build(String.raw`
%token_type { any }
%lexer {
  // At a line's start: INDENT when it is deeper than the last, one DEDENT
  // per level it leaves (also at the end of the text).
  external {
    if (column !== 1) return undefined;
    let n = at;
    while (n < text.length && text[n] === ' ') n++;
    if (n === text.length && !final) return null;
    if (text[n] === '\n') return undefined;
    const want = n === text.length ? 0 : n - at;
    const levels = this.levels || (this.levels = [0]);
    if (want > levels[levels.length - 1]) {
      levels.push(want);
      return { token: this.INDENT, length: n - at };
    }
    if (want < levels[levels.length - 1]) {
      levels.pop();
      return { token: this.DEDENT, length: 0 };
    }
    return undefined;
  }
  skip " +"
  NAME "[a-z]+"
  NL '\n'
}
prog(A) ::= stmts(B). { A = B; }
stmts(A) ::= stmt(B). { A = [B]; }
stmts(A) ::= stmts(B) stmt(C). { A = B.concat([C]); }
stmt(A) ::= NAME(B) NL. { A = B; }
stmt(A) ::= NAME(B) NL INDENT stmts(C) DEDENT. { A = [B, C]; }
`, { tag: 'indent' });
  const src = 'a\n  b\n  c\n    d\ne\n  f\n';
  const want = [['a', ['b', ['c', ['d']]]], ['e', ['f']]];
  assert.deepEqual(P.tokenize(src).map((t) => t.token).join(' '),
    'NAME NL INDENT NAME NL NAME NL INDENT NAME NL DEDENT DEDENT NAME NL INDENT NAME NL DEDENT');
  for (let k = 0; k <= src.length; k++) {
    const p = new P();
    p.write(src.slice(0, k));
    p.write(src.slice(k));
    assert.deepEqual(p.end(), want, `split at ${k}`);
  }
});

test('value code runs as user code: the parser refuses calls from it, and a throw breaks it until reset', () => {
  const P = build(String.raw`
%lexer {
  skip "\s+"
  NUM "\d+" { if (text === '7') throw new Error('seven'); if (text === '8') this.parse(this.NUM, 1); }
}
prog ::= nums.
nums ::= .
nums ::= nums NUM.
`, { tag: 'usercode' });
  const p = new P();
  assert.throws(() => p.parseText('1 7 2'), /seven/);
  assert.throws(() => p.parseText('1 2'), /must be reset/);
  p.reset();
  assert.equal(p.parseText('1 2'), undefined);
  assert.throws(() => p.parseText('8'), /called from the parser's own code/);
  p.reset();
  assert.doesNotThrow(() => p.parseText('1 2 3'));
});

test('lazy token locations: errors carry the same locations as with records made for every token', () => {
  // The same grammar twice: a mention of yylloc in %include makes the lexer
  // make every token's record as it reads it.
  const grammar = (extra) => String.raw`
${extra}
%lexer {
  skip "[ \t\r\n]+"
  NUM "[0-9]+" { return Number(text); }
  PLUS '+'  LP '('  RP ')'
}
%left PLUS.
total(T) ::= expr(E). { T = E; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= LP expr(B) RP. { A = B; }
expr(A) ::= NUM(N). { A = N; }
`;
  const Lazy = build(grammar(''), { tag: 'lazy' });
  const Eager = build(grammar('%include { /* this.yylloc is read */ }'), { tag: 'eager' });
  const parts = ['1', '23', '+', '(', ')', ' ', '\n', '\r\n', '$', '\u{1F600}'];
  let seed = 11;
  const next = () => (seed = (seed * 1103515245 + 12345) >>> 0) / 4294967296;
  let errors = 0;
  for (let n = 0; n < 400; n++) {
    let src = '';
    for (let k = 1 + Math.floor(next() * 10); k > 0; k--) src += parts[Math.floor(next() * parts.length)];
    const outcome = (P) => {
      try {
        return { value: new P().parseText(src) };
      } catch (e) {
        return { message: e.message, location: e.location, token: e.token };
      }
    };
    const lazy = outcome(Lazy);
    assert.deepEqual(lazy, outcome(Eager), JSON.stringify(src));
    if (lazy.message !== undefined) errors++;
  }
  assert.ok(errors > 100, `only ${errors} inputs had errors`);
});

test('a character no pattern matches is named as one: the default SyntaxError, repair records, tokenName', () => {
  const grammar = (extra) => String.raw`
%name Lexed
${extra}
%lexer {
  skip "\s+"
  NUM "[0-9]+" { return Number(text); }
  PLUS '+'  LP '('  RP ')'
}
%left PLUS.
s(S) ::= e(E). { S = E; }
e(A) ::= e(B) PLUS e(C). { A = B + C; }
e(A) ::= NUM(N). { A = N; }
e(A) ::= LP e(B) RP. { A = B; }
`;
  const Strict = build(grammar(''), { tag: 'lexname' });
  assert.equal(Strict.tokenName(Strict.lexError), 'character');
  const cases = [
    // text, message, token, value
    ['1 + $', '1:5: unexpected character "$", expected NUM or LP', 'character', '$'],
    ['(1\n\t\u{1F600})', '2:2: unexpected character "\u{1F600}", expected PLUS or RP', 'character', '\u{1F600}'],
    ['1 2', '1:3: unexpected NUM "2", expected end of input or PLUS', 'NUM', 2],
  ];
  for (const [text, message, token, value] of cases) {
    assert.throws(() => new Strict().parseText(text), (e) => {
      assert.equal(e.message, ownMessage(message), text);
      assert.equal(e.token, token, text);
      assert.equal(e.value, value, text);
      return true;
    });
  }
  const Mended = build(grammar('%repair {}'), { tag: 'lexname-repair' });
  const p = new Mended();
  assert.equal(p.parseText('1 + @ 2'), 3);
  assert.deepEqual(p.repairs.map((r) => [r.kind, r.token, r.code, r.value, r.location.start.column]),
    [['delete', 'character', Mended.lexError, '@', 5]]);
});

// Sums of numbers read by the built-in lexer, with the given value code for
// a number.
function sums(valueCode) {
  return String.raw`
%lexer {
  skip "\s+"
  NUM "[0-9]+" { ${valueCode} }
  PLUS '+'
}
%left PLUS.
s(S) ::= e(E). { S = E; }
e(A) ::= e(B) PLUS e(C). { A = B + C; }
e(A) ::= NUM(N). { A = N; }
`;
}

test('tokenize() on a parser in the middle of a stream leaves the stream as it was', () => {
  const P = build(sums('return Number(text);'), { tag: 'tokenize-mid' });
  const p = new P();
  p.write('1 +');
  const text = p.yytext;
  assert.deepEqual(p.tokenize('30 + 4').map((t) => [t.token, t.value, t.loc.start.column]),
    [['NUM', 30, 1], ['PLUS', '+', 4], ['NUM', 4, 6]]);
  assert.equal(p.yytext, text, 'the current token is the stream\'s again');
  p.write(' 2');
  assert.equal(p.end(), 3);
});

test('value code reads the extra argument of parseText and of the first write from the first token on', () => {
  const P = build(sums('return this.yyextra.scale * Number(text);'), { tag: 'lex-extra' });
  const p = new P();
  const cases = [
    // how, the text (chunks split at |), the extra, the value
    ['parseText', '1 + 2', { scale: 10 }, 30],
    ['parseText', '3', { scale: 100 }, 300],
    ['write', '4 |+ 5', { scale: 2 }, 18],
  ];
  for (const [how, text, extra, value] of cases) {
    let got;
    if (how === 'parseText') {
      got = p.parseText(text, extra);
    } else {
      text.split('|').forEach((chunk, i) => (i === 0 ? p.write(chunk, extra) : p.write(chunk)));
      got = p.end();
    }
    assert.equal(got, value, `${how} ${text}`);
  }
});

// A text begins a new input: tokens given to parse() and not ended are never
// carried on with the text's tokens (1 + then "2" would give 3), and a text
// being written is not restarted by parseText.
test('a text is refused while an input of tokens or a written text is unfinished', () => {
  const P = build(sums('return Number(text);'), { tag: 'lex-fresh' });
  const p = new P();
  p.parse(P.NUM, 5);
  p.parse(P.PLUS);
  assert.throws(() => p.parseText('2'), /parseText\(\): the parser holds an unfinished input of tokens given to parse\(\)/);
  assert.throws(() => p.write('2'), /write\(\): the parser holds an unfinished input/);
  p.parse(P.NUM, 1);
  assert.equal(p.parse(0), 6, 'the refused calls changed nothing');
  p.write('1 +');
  assert.throws(() => p.parseText('2'), /parseText\(\): the parser is reading a text given to write\(\)/);
  p.write(' 2');
  assert.equal(p.end(), 3);
  assert.equal(p.parseText('4 + 4'), 8, 'usable again');
});

test('tokenize() hands value code its extra argument, on a parser and on the constructor', () => {
  const P = build(sums('return this.yyextra.scale * Number(text);'), { tag: 'lex-tokenize-extra' });
  const values = (toks) => toks.filter((t) => t.token === 'NUM').map((t) => t.value);
  assert.deepEqual(values(new P().tokenize('1 + 2', undefined, undefined, { scale: 10 })), [10, 20]);
  assert.deepEqual(values(P.tokenize('3', undefined, undefined, { scale: 2 })), [6]);
});
