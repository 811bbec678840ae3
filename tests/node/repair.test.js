// Automatic repair of syntax errors (%repair, p.repair): the edits chosen on
// small statement lists, what is reported and when, the values the repaired
// input builds, the switch and its order with error rules.  The properties
// on random grammars are in repair_properties.test.js.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { build, SMALL } = require('./helpers');

// Statements "NAME = expr ;"; the value is the list of [name, value] pairs.
// %syntax_error writes down each error with the edits of its repair.
const STATEMENTS = (decls) => `
${decls}
%left PLUS.
%syntax_error {
  this.yyextra.errors.push(this.tokenName(yymajor) + ':' +
    (this.lastRepair || []).map((e) => e.kind + ' ' + e.token).join(','));
}
prog(A) ::= stmts(B). { A = B; }
stmts(A) ::= . { A = []; }
stmts(A) ::= stmts(B) stmt(S). { A = B.concat([S]); }
stmt(A) ::= NAME(N) ASSIGN expr(E) SEMI. { A = [N, E]; this.yyextra.actions++; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= LPAREN expr(B) RPAREN. { A = B; }
expr(A) ::= NUM(N). { A = N; }
expr(A) ::= NAME(N). { A = N; }
`;
const REPAIRING = build(STATEMENTS('%repair {}\n%repair_value NUM {0}'));
const PLAIN = build(STATEMENTS(''));

const SPELLING = { '=': 'ASSIGN', ';': 'SEMI', '+': 'PLUS', '(': 'LPAREN', ')': 'RPAREN' };

// Feeds "a = 1 ;"-style text, each token with a location whose offset is
// its index (the end of input too); returns the result and the session.
function run(P, text, setup = (p) => p) {
  const p = setup(new P());
  const s = { errors: [], actions: 0 };
  const words = text.split(' ').filter(Boolean);
  let result;
  words.concat(['$']).forEach((w, i) => {
    const loc = { start: { offset: i, line: 1, column: i + 1 }, end: { offset: i + 1, line: 1, column: i + 2 } };
    if (w === '$') result = p.parse(0, undefined, s, loc);
    else if (SPELLING[w]) result = p.parse(P[SPELLING[w]], w, s, loc);
    else if (/^\d+$/.test(w)) result = p.parse(P.NUM, Number(w), s, loc);
    else result = p.parse(P.NAME, w, s, loc);
  });
  const edits = p.repairs.map((e) => `${e.kind} ${e.token}@${e.location.start.offset}`);
  return { p, s, result, edits };
}

test('the cheapest edit is applied and reported, one pass reporting every error', () => {
  const cases = [
    // [input, edits (kind token@index of the token they stand before), value, errors]
    ['a = 1 ; b = 2 ;', [], [['a', 1], ['b', 2]], 0],
    // A missing ";": deleting "b" leaves "a = 1 = 2", so only the insertion works.
    ['a = 1 b = 2 ;', ['insert SEMI@3'], [['a', 1], ['b', 2]], 1],
    // An extra ")".
    ['a = ( 1 ) ) ;', ['delete RPAREN@5'], [['a', 1]], 1],
    // An unclosed bracket at the end of the input: both tokens go before the end.
    ['a = ( 1 + 2', ['insert RPAREN@6', 'insert SEMI@6'], [['a', 3]], 1],
    // An error right after another: the ")" raises the second one while
    // the tokens of the first repair are fed again.
    ['a = 1 b = 2 ) ;', ['insert SEMI@3', 'delete RPAREN@6'], [['a', 1], ['b', 2]], 2],
    // The inserted NUM takes its declared value 0.
    ['a = 1 + ; b = 2 ;', ['insert NUM@4'], [['a', 0 + 1], ['b', 2]], 1],
  ];
  for (const [text, edits, value, errors] of cases) {
    const r = run(REPAIRING, text);
    assert.deepEqual(r.edits, edits, text);
    assert.deepEqual(r.result, value, text);
    assert.equal(r.s.actions, value.length, `${text}: each statement's action runs once`);
    assert.equal(r.s.errors.length, errors, `${text}: %syntax_error runs once per error`);
  }
});

test('each error reaches %syntax_error with its own repair; the records carry what was expected', () => {
  const r = run(REPAIRING, 'a = 1 b = 2 ) ;');
  assert.deepEqual(r.s.errors, ['NAME:insert SEMI', 'RPAREN:delete RPAREN']);
  const [ins, del] = r.p.repairs;
  // After "a = 1" an operator or the end of the statement may come.
  assert.deepEqual(ins.expected.sort(), ['PLUS', 'SEMI']);
  assert.equal(ins.value, undefined);
  assert.equal(ins.code, REPAIRING.SEMI);
  // After "b = 2" likewise; the deleted token keeps its value.
  assert.deepEqual(del.expected.sort(), ['PLUS', 'SEMI']);
  assert.equal(del.value, ')');
  // The callback sees the same records, in order, with the parser as this.
  const seen = [];
  run(REPAIRING, 'a = 1 b = 2 ) ;', (p) => p.repair(true, { onrepair(e) { seen.push([this === p, e.kind]); } }));
  assert.deepEqual(seen, [[true, 'insert'], [true, 'delete']]);
});

test('repairs start afresh with each input; reset drops held tokens with their destructors', () => {
  const p = new REPAIRING();
  const s = { errors: [], actions: 0 };
  for (const [code, v] of [[p.NAME, 'a'], [p.ASSIGN], [p.NUM, 1], [p.NAME, 'b'], [p.ASSIGN], [p.NUM, 2], [0]]) p.parse(code, v, s);
  // Two ";" inserted: before "b" and at the end.
  assert.deepEqual(p.repairs.map((e) => e.token), ['SEMI', 'SEMI']);
  assert.deepEqual(p.parse(0, undefined, s), []);
  assert.equal(p.repairs.length, 0, 'a clean input has no repairs');

  const dropped = [];
  const D = build(STATEMENTS('%repair {}\n%token_destructor { this.yyextra.dropped.push($$); }'));
  const q = new D();
  const t = { errors: [], actions: 0, dropped };
  q.parse(q.NAME, 'a', t);
  q.parse(q.NAME, 'b', t);  // an error: held
  q.parse(q.NUM, 7, t);     // held
  q.reset();
  assert.deepEqual(dropped.sort(), ['a', 'b', 7].sort());
  assert.equal(t.errors.length, 0, 'the held error was never reported');
});

test('the switch: off without %repair, on and off per parser', { skip: SMALL && 'the small form has repair() only with %repair' }, () => {
  // Without %repair the error takes the usual path: the token is dropped.
  const plain = run(PLAIN, 'a = 1 b = 2 ;');
  assert.deepEqual(plain.edits, []);
  assert.deepEqual(plain.s.errors, ['NAME:']);
  // Turned on for one parser.
  assert.deepEqual(run(PLAIN, 'a = 1 b = 2 ;', (p) => p.repair(true)).edits, ['insert SEMI@3']);
  // Turned off where the grammar declares it.
  assert.deepEqual(run(REPAIRING, 'a = 1 b = 2 ;', (p) => p.repair(false)).edits, []);
});

test('with error rules too: repair first, the error rules when no repair is found within the bound', () => {
  const P = build(STATEMENTS('%repair {}') + 'stmt(A) ::= error SEMI. { A = "error"; }\n');
  // Repaired: the error rule never runs.
  assert.deepEqual(run(P, 'a = 1 b = 2 ;').result, [['a', 1], ['b', 2]]);
  // A bound of no steps finds nothing: the error rule takes over and the
  // held tokens after the error are fed again.
  const bounded = run(P, 'a = 1 b = 2 ; c = 3 ;', (p) => p.repair(true, { steps: 0 }));
  assert.deepEqual(bounded.edits, []);
  assert.deepEqual(bounded.result, ['error', ['c', 3]]);
  assert.deepEqual(bounded.s.errors, ['NAME:']);
});

test('without %syntax_error a repaired error is not thrown; one without a repair is', { skip: SMALL && 'the small form has repair() only with %repair' }, () => {
  const text = STATEMENTS('%repair {}').replace(/%syntax_error \{[\s\S]*?\n\}\n/, '');
  assert.ok(!text.includes('%syntax_error'));
  const P = build(text);
  const r = run(P, 'a = 1 b = 2 ) ;');
  assert.deepEqual(r.edits, ['insert SEMI@3', 'delete RPAREN@6']);
  assert.deepEqual(r.result, [['a', 1], ['b', 2]]);
  // With no steps there is no repair: the parser throws its SyntaxError,
  // located at the token that raised the error, not at the newest one.
  assert.throws(() => run(P, 'a = 1 b = 2 ;', (p) => p.repair(true, { steps: 0 })),
    (e) => e instanceof SyntaxError && e.token === 'NAME' && e.location.start.offset === 3);
});

test('in %syntax_error errorMessage() is the message of the error being repaired', () => {
  const P = build(STATEMENTS('%repair {}').replace('%syntax_error {',
    '%syntax_error {\n  this.yyextra.messages.push(this.errorMessage());'));
  const message = (text, setup) => {
    const p = setup(new P());
    const s = { errors: [], actions: 0, messages: [] };
    for (const w of text.split(' ')) p.parse(SPELLING[w] ? P[SPELLING[w]] : /^\d+$/.test(w) ? P.NUM : P.NAME, w, s);
    p.parse(0, undefined, s);
    return s.messages;
  };
  // The same messages as a parser without repair gives at the same errors.
  const repaired = message('a = 1 b = 2 ) ;', (p) => p);
  assert.equal(repaired.length, 2);
  assert.deepEqual(repaired[0], message('a = 1 b', (p) => p.repair(false))[0]);
  assert.deepEqual(repaired[1], message('a = 1 ; b = 2 )', (p) => p.repair(false))[0]);
});
