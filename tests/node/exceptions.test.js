// The generated parser under exceptions from its user code, calls made from
// inside that code, and stack overflows: an exception reaches the caller
// and leaves a parser that refuses every call but reset(), which destroys
// what is pending once and gives a working parser; a call from inside is
// refused and changes nothing; an overflow without %stack_overflow throws.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const { build, SOURCE_DIR, SMALL } = require('./helpers');

// Every hook throws when the session names it; every value is a string and
// every destructor logs it.
const HOOKED = `
%token_destructor { this.yyextra.log.push($$); if ($$ === 'boom') throw new Error('destructor'); }
%default_destructor { this.yyextra.log.push($$); }
%syntax_error { if (this.yyextra.throwIn === 'syntax') throw new Error('syntax'); }
%parse_accept { if (this.yyextra.throwIn === 'accept') throw new Error('accept'); }
%parse_failure { if (this.yyextra.throwIn === 'failure') throw new Error('failure'); }
%stack_overflow { if (this.yyextra.throwIn === 'overflow') throw new Error('overflow'); }
%stack_size 8
s(S) ::= list(L). { S = L; }
list(A) ::= list(B) X(T). { if (T === 'bad') throw new Error('action'); A = B + T; }
list(A) ::= X(T). { A = T; }
list(A) ::= list(B) X(T) Z(U). { A = B + T + U; }
list(A) ::= LP(L) list(B) RP(R). { if (R === 'bad') throw new Error('action'); A = L + B + R; }
`;

// Tokens as "X=a": the name and the value; "$" ends the input.
function tokens(P, text) {
  return text.split(' ').map((w) => {
    const [name, value] = w.split('=');
    return name === '$' ? [0, value] : [P[name], value];
  });
}

test('an exception from user code: broken until reset, which destroys what is pending once', () => {
  const P = build(HOOKED);
  const cases = [
    // hook, the input (the last token's call throws), the values destroyed
    // before the exception, those reset() destroys
    // The reduce waits for the lookahead, which is then held apart ...
    ['action', 'X=a X=bad X=c', [], ['c', 'bad', 'a']],
    ['action', 'X=a X=b X=bad $', [], ['bad', 'ab']],
    // ... or follows the shift of the last token at once.
    ['action', 'LP=lp X=a RP=bad', [], ['bad', 'a', 'lp']],
    ['syntax', 'X=a RP=rp', [], ['rp', 'a']],
    ['syntax', 'LP=lp X=a $', [], ['a', 'lp']],
    ['accept', 'X=a X=b $', [], ['ab']],
    ['failure', 'LP=lp $', ['lp'], []],
    ['overflow', 'LP=1 LP=2 LP=3 LP=4 LP=5 LP=6 LP=7 LP=8', ['7', '6', '5', '4', '3', '2', '1'], ['8']],
    ['destructor', 'X=a RP=boom', ['boom'], ['a']],
  ];
  for (const [hook, input, before, after] of cases) {
    const log = [];
    const s = { log, throwIn: hook };
    const p = new P();
    const toks = tokens(P, input);
    toks.slice(0, -1).forEach(([code, value]) => p.parse(code, value, s));
    const [code, value] = toks[toks.length - 1];
    assert.throws(() => p.parse(code, value, s), { message: hook === 'destructor' ? 'destructor' : hook }, input);
    assert.deepEqual(log, before, `${hook}: ${input}: destroyed before reset`);
    assert.throws(() => p.parse(P.X, 'x', s), /must be reset/, `${hook}: parse on a broken parser`);
    assert.throws(() => p.expected(), /must be reset/, `${hook}: expected on a broken parser`);
    p.reset();
    assert.deepEqual(log, [...before, ...after], `${hook}: ${input}: reset destroys each pending value once`);
    p.reset();
    assert.equal(log.length, before.length + after.length, `${hook}: a second reset destroys nothing`);
    s.throwIn = null;
    assert.deepEqual(p.expected(), ['X', 'LP']);
    for (const [c, v] of tokens(P, 'LP=( X=a X=b RP=)')) p.parse(c, v, s);
    assert.equal(p.parse(0, undefined, s), '(ab)', `${hook}: the parser works after reset`);
  }
});

test('a destructor that throws during reset: reset() again goes on with the rest', () => {
  const P = build(HOOKED);
  const log = [];
  const s = { log };
  const p = new P();
  for (const [c, v] of tokens(P, 'LP=x LP=boom LP=y')) p.parse(c, v, s);
  assert.throws(() => p.reset(), { message: 'destructor' });
  assert.deepEqual(log, ['y', 'boom']);
  assert.throws(() => p.parse(P.X, 'x', s), /must be reset/);
  p.reset();
  assert.deepEqual(log, ['y', 'boom', 'x']);
});

// Where a call is made from, what it is, and whether it is refused.  The
// input X a X b Y $ runs the actions, a syntax error on Y and Y's
// destructor; a refused call changes nothing, so the parse goes on.
test('calls from inside the parser\'s own code are refused and change nothing', () => {
  const P = build(`
%token_destructor { if (this.yyextra.inDestructor) this.yyextra.inDestructor(this); }
%syntax_error { if (this.yyextra.inSyntaxError) this.yyextra.inSyntaxError(this); }
s(S) ::= list(L). { S = L; }
list(A) ::= list(B) X(T). { if (this.yyextra.inAction) this.yyextra.inAction(this); A = B + T; }
list(A) ::= X(T). { A = T; }
list(A) ::= Y Y. { A = ''; }
`);
  const calls = {
    parse: (p) => p.parse(P.X, 'injected'),
    reset: (p) => p.reset(),
    expected: (p) => p.expected(),
  };
  const cases = [
    ['inAction', 'parse', /^parse\(\): called from the parser's own code \(a rule's action\)/],
    ['inAction', 'reset', /^reset\(\): called from the parser's own code/],
    ['inAction', 'expected', /^expected\(\): called from the parser's own code/],
    ['inSyntaxError', 'parse', /^parse\(\): called from the parser's own code \(a destructor or a code declaration\)/],
    ['inSyntaxError', 'reset', /^reset\(\): called from the parser's own code/],
    ['inSyntaxError', 'expected', ['$', 'X']],
    ['inDestructor', 'parse', /^parse\(\): called from the parser's own code/],
    ['inDestructor', 'reset', /^reset\(\): called from the parser's own code/],
    ['inDestructor', 'expected', ['$', 'X']],
  ];
  for (const [where, what, outcome] of cases) {
    const seen = [];
    const s = {
      [where]: (p) => {
        try {
          seen.push(calls[what](p));
        } catch (e) {
          seen.push(e);
        }
      },
    };
    const p = new P();
    for (const [c, v] of tokens(P, 'X=a X=b Y=y')) p.parse(c, v, s);
    assert.equal(p.parse(0, undefined, s), 'ab', `${where} ${what}: the parse goes on`);
    assert.equal(seen.length, 1, `${where} ${what}: the code ran once`);
    if (outcome instanceof RegExp) {
      assert.ok(seen[0] instanceof Error && outcome.test(seen[0].message), `${where} ${what}: ${seen[0]}`);
    } else {
      assert.deepEqual(seen[0], outcome, `${where} ${what}: allowed`);
    }
    p.parse(P.X, 'x');
    assert.equal(p.parse(0), 'x', `${where} ${what}: the parser is not corrupted`);
  }
});

test('an overflow without %stack_overflow throws a RangeError naming the depth and %stack_size', () => {
  // The shipped calculator, with the default stack of 100 entries.
  const fs = require('fs');
  const grammar = fs.readFileSync(path.join(SOURCE_DIR, 'examples', 'calc', 'parser.y'), 'utf8');
  const Calc = build(grammar);
  const p = new Calc();
  const results = [];
  const session = { syntaxError() {}, result(v) { results.push(v); }, vars: new Map() };
  let thrown = null;
  let fed = 0;
  try {
    for (; fed < 100000; fed++) p.parse(Calc.LPAREN, '(', session);
  } catch (e) {
    thrown = e;
  }
  assert.ok(thrown instanceof RangeError, String(thrown));
  if (SMALL) {
    assert.equal(thrown.message, 'parser stack overflow at 100 entries');
  } else {
    assert.match(thrown.message, /stack is full at 100 entries/);
    assert.match(thrown.message, /%stack_size 100 /);
    assert.match(thrown.message, /%stack_size 0 to let the stack grow/);
  }
  assert.ok(fed < 100, `thrown at the overflow (${fed} tokens)`);
  // As after a failure, tokens are dropped up to the end of the input.
  assert.equal(p.parse(Calc.NUMBER, 1, session), undefined);
  assert.equal(p.parse(0, undefined, session), undefined);
  for (const [c, v] of [[Calc.NUMBER, 2], [Calc.NEWLINE, '\n']]) p.parse(c, v, session);
  p.parse(0, undefined, session);
  assert.deepEqual(results, [2], 'a fresh input parses');
});

test('a growing stack takes a million nested tokens in memory linear in the depth', () => {
  const P = build(`
%stack_size 0
s(S) ::= e(E). { S = E; }
e(A) ::= LP e(B) RP. { A = B + 1; }
e(A) ::= NUM. { A = 0; }
`);
  const n = 1000000;
  const p = new P();
  global.gc && global.gc();
  const before = process.memoryUsage().heapUsed;
  for (let i = 0; i < n; i++) p.parse(P.LP);
  p.parse(P.NUM);
  const deep = process.memoryUsage().heapUsed - before;
  for (let i = 0; i < n; i++) p.parse(P.RP);
  assert.equal(p.parse(0), n);
  // A stack entry is a small object: far below a kilobyte per level.
  assert.ok(deep < 200 * n, `${deep} bytes for ${n} levels`);
  assert.ok(p.yystack.length <= 2 * (n + 2), `stack of ${p.yystack.length} entries`);
});

test('the tracing function is user code too: refused calls, and broken when it throws', { skip: SMALL && 'the small form has no tracing' }, () => {
  const P = build(HOOKED);
  const log = [];
  const s = { log };
  const p = new P();
  const refused = [];
  p.trace((line) => {
    if (line.startsWith("Shift 'X'")) {
      try {
        p.parse(P.X, 'injected', s);
      } catch (e) {
        refused.push(e.message);
      }
    }
  });
  for (const [c, v] of tokens(P, 'X=a X=b')) p.parse(c, v, s);
  assert.equal(p.parse(0, undefined, s), 'ab');
  assert.equal(refused.length, 2);
  assert.match(refused[0], /^parse\(\): called from the parser's own code/);
  p.trace(() => { throw new Error('tracer'); });
  assert.throws(() => p.parse(P.X, 'a', s), { message: 'tracer' });
  assert.throws(() => p.parse(P.X, 'x', s), /must be reset/);
  p.trace();
  p.reset();
  for (const [c, v] of tokens(P, 'X=c')) p.parse(c, v, s);
  assert.equal(p.parse(0, undefined, s), 'c');
});

// With automatic repair on, the user code the repair runs (%syntax_error,
// onrepair, the destructor of a deleted token) is guarded as well, and
// repair() does not mend a broken parser.
test('repair: calls from its user code refused, an exception leaves the parser broken', () => {
  const P = build(`
%repair {}
%token_destructor { this.yyextra.log.push($$); if (this.yyextra.inDestructor) this.yyextra.inDestructor(this); }
%syntax_error { if (this.yyextra.inSyntaxError) this.yyextra.inSyntaxError(this); }
s(S) ::= list(L). { S = L; }
list(A) ::= list(B) X(T). { A = B + T; }
list(A) ::= X(T). { A = T; }
list(A) ::= LP Y(T). { A = T; }
`);
  // X a, a stray Y (deleted by the repair), X b: 'ab'.
  const input = (p, s) => {
    p.parse(P.X, 'a', s);
    p.parse(P.Y, 'y', s);
    p.parse(P.X, 'b', s);
    return p.parse(0, undefined, s);
  };
  for (const where of ['inSyntaxError', 'inDestructor']) {
    const seen = [];
    const s = { log: [], [where]: (p) => { try { p.parse(P.X, 'injected'); } catch (e) { seen.push(e.message); } } };
    const p = new P();
    assert.equal(input(p, s), 'ab', where);
    assert.equal(seen.length, 1, where);
    assert.match(seen[0], /^parse\(\): called from the parser's own code/, where);
  }
  for (const where of ['inSyntaxError', 'inDestructor']) {
    const s = { log: [], [where]: () => { throw new Error('thrown'); } };
    const p = new P();
    assert.throws(() => input(p, s), { message: 'thrown' }, where);
    p.repair(false);
    assert.throws(() => p.parse(P.X, 'x', s), /must be reset/, `${where}: repair() does not mend a broken parser`);
    p.repair(true);
    s[where] = null;
    p.reset();
    s.log.length = 0;
    assert.equal(input(p, s), 'ab', `${where}: after reset`);
    assert.deepEqual(s.log, ['y'], `${where}: the deleted token destroyed once`);
  }
});

test('repair: a %repair_value expression is user code too', () => {
  const P = build(`
%repair {}
%syntax_error {}
%repair_value Y { this.yyextra.value(this) }
s(S) ::= LP Y(T) RP. { S = T; }
`);
  const refused = [];
  const s = { value: (p) => { try { p.parse(P.Y, 'injected'); } catch (e) { refused.push(e.message); } return 'inserted'; } };
  const p = new P();
  p.parse(P.LP, '(', s);
  p.parse(P.RP, ')', s);
  assert.equal(p.parse(0, undefined, s), 'inserted');
  assert.equal(refused.length, 1);
  assert.match(refused[0], /^parse\(\): called from the parser's own code/);
});

// Precedence makes these tables reduce the empty e on X without end
// (l ::= e l X. after e is the state it started from): a growing stack would
// take all memory, so the parser stops it as an overflow. (With l ::= e l,
// l derives itself alone, and the generator refuses the grammar.)
test('tables that reduce empty rules without end: an overflow, also with a growing stack', () => {
  const grammar = `
%left X.
%left P.
s ::= l.
l ::= e l X.
l ::= X.
e ::= . [P]
`;
  for (const [declarations, thrown] of [
    ['%stack_size 0', SMALL ? /^parser stack overflow at 4096 entries$/ : /reduces empty rules without end on this token/],
    ['%stack_size 50', SMALL ? /^parser stack overflow at 50 entries$/ : /the stack is full at 50 entries/],
    ['%stack_size 0\n%stack_overflow { this.yyextra.push("overflow"); }', null],
  ]) {
    const P = build(grammar + declarations);
    const p = new P();
    const log = [];
    if (thrown) {
      assert.throws(() => p.parse(P.X, 'x', log), { name: 'RangeError', message: thrown }, declarations);
    } else {
      assert.equal(p.parse(P.X, 'x', log), undefined);
      assert.deepEqual(log, ['overflow'], declarations);
    }
    assert.equal(p.parse(0, undefined, log), undefined, `${declarations}: the failed input ends`);
    assert.ok(p.yystack.length <= 8192, `${declarations}: ${p.yystack.length} entries`);
  }
});

// The built-in lexer's entry points are guarded like parse(), and its value
// code runs as user code.
test('lexer: text entry points refused inside user code and on a broken parser', () => {
  const P = build(`
%lexer {
  skip "[ ]+"
  NUM "[0-9]+" { if (text === '13') throw new Error('value code'); if (this.yyextra && this.yyextra.inValue) this.yyextra.inValue(this); return Number(text); }
  PLUS '+'
}
%syntax_error {}
s(S) ::= e(E). { S = E; }
e(A) ::= e(B) PLUS NUM(N). { if (this.yyextra && this.yyextra.inAction) this.yyextra.inAction(this); A = B + N; }
e(A) ::= NUM(N). { A = N; }
`);
  const calls = {
    write: (p) => p.write('1'),
    end: (p) => p.end(),
    parseText: (p) => p.parseText('1'),
    tokenize: (p) => p.tokenize('1'),
  };
  for (const where of ['inAction', 'inValue']) {
    for (const [what, call] of Object.entries(calls)) {
      const refused = [];
      const s = { [where]: (p) => { try { call(p); } catch (e) { refused.push(e.message); } } };
      assert.equal(new P().parseText('1 + 2', s), 3, `${where} ${what}`);
      assert.ok(refused.length >= 1, `${where} ${what}: the code ran`);
      for (const m of refused) assert.match(m, new RegExp(`^${what}\\(\\): called from the parser's own code`), `${where} ${what}`);
    }
  }
  const p = new P();
  assert.throws(() => p.parseText('1 + 13'), { message: 'value code' });
  for (const [what, call] of Object.entries(calls)) {
    assert.throws(() => call(p), new RegExp(`^Error: ${what}\\(\\): the parser must be reset`), what);
  }
  p.reset();
  assert.equal(p.parseText('4 + 5'), 9);
});

test('an exception from the lexer\'s own code breaks the parser: the next text is not read as the rest of this one', () => {
  const P = build(String.raw`
%token_destructor { this.destroyed.push($$); }
%default_destructor { this.destroyed.push('e' + $$); }
%lexer {
  external { if (text.startsWith('!', at)) throw new Error('external'); return undefined; }
  skip "\s+"
  NUM "[0-9]+" { if (text === '666') throw new Error('value code'); return Number(text); }
  PLUS '+'
}
%left PLUS.
s(S) ::= e(E). { S = E; }
e(A) ::= e(B) PLUS e(C). { A = B + C; }
e(A) ::= NUM(N). { A = N; }
`, { tag: 'lexthrow' });
  const cases = [
    // how the text is fed, the text, the message, what reset() destroys
    ['parseText', '1 + 666 + 2', 'value code', ['+', 'e1']],
    ['parseText', '1 + !', 'external', ['+', 'e1']],
    ['write', '1 + 66|6 + 2', 'value code', ['+', 'e1']],
    ['parseText', '666', 'value code', []],
  ];
  for (const [how, text, message, destroyed] of cases) {
    const p = new P();
    p.destroyed = [];
    const feed = () => {
      if (how === 'parseText') return p.parseText(text);
      for (const chunk of text.split('|')) p.write(chunk);
      return p.end();
    };
    assert.throws(feed, { message }, `${how} ${text}`);
    assert.throws(() => p.parseText('1 + 1'), /must be reset/, `${how} ${text}: refused before reset`);
    p.reset();
    assert.deepEqual(p.destroyed, destroyed, `${how} ${text}: reset destroys the pending values once`);
    assert.equal(p.parseText('1 + 1'), 2, `${how} ${text}: a fresh parse after reset`);
  }
  assert.throws(() => P.tokenize('1 666'), { message: 'value code' }, 'tokenize passes it on');
});
