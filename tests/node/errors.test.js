// Syntax errors of generated parsers: the SyntaxError thrown without
// %syntax_error, and the messages that a messages file gives each state.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { build, feed } = require('./helpers');

const SUM = `
%name Sum
%left PLUS.
%left TIMES.
total(T) ::= expr(E). { T = E; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= expr(B) TIMES expr(C). { A = B * C; }
expr(A) ::= NUM(N). { A = N; }
expr(A) ::= LP expr(B) RP. { A = B; }
`;

// What a parse threw, or 'no error' with what it returned.
function outcome(p, input) {
  try {
    return { returned: feed(p, input) };
  } catch (e) {
    return e;
  }
}

test('without %syntax_error the first syntax error throws a SyntaxError naming the token and what was expected', () => {
  const Sum = build(SUM);
  // The expected tokens in code order: PLUS 1, TIMES 2, NUM 3, LP 4, RP 5.
  const cases = [
    ['NUM=2 NUM=3', 'unexpected NUM, expected end of input, PLUS or TIMES', 'NUM', 3, ['$', 'PLUS', 'TIMES']],
    // 2 + 3 4: the reduce of 2 + 3 happens first; then nothing takes NUM.
    ['NUM=2 PLUS NUM=3 NUM=4', 'unexpected NUM, expected end of input, PLUS or TIMES', 'NUM', 4, ['$', 'PLUS', 'TIMES']],
    ['NUM=2 PLUS', 'unexpected end of input, expected NUM or LP', '$', undefined, ['NUM', 'LP']],
    ['LP NUM=1', 'unexpected end of input, expected PLUS, TIMES or RP', '$', undefined, ['PLUS', 'TIMES', 'RP']],
    ['RP', 'unexpected RP, expected NUM or LP', 'RP', 'RP', ['NUM', 'LP']],
  ];
  for (const [input, message, token, value, expected] of cases) {
    const e = outcome(new Sum(), input);
    assert.ok(e instanceof SyntaxError, `${input}: ${JSON.stringify(e)}`);
    assert.equal(e.message, message, input);
    assert.equal(e.token, token, input);
    assert.equal(e.value, value, input);
    assert.deepEqual(e.expected, expected, input);
    assert.equal(e.location, undefined, input);
  }
  const p = new Sum();
  assert.ok(outcome(p, 'NUM=1 NUM=2') instanceof SyntaxError);
  p.reset();
  assert.equal(feed(p, 'NUM=2 PLUS NUM=3 TIMES NUM=4'), 14, 'after reset() the parser is reusable');
});

test('the message gives the location and the text of the token when the parser knows them', () => {
  const Sum = build(SUM);
  const p = new Sum();
  const at = (offset, column) => ({ start: { offset, line: 2, column }, end: { offset: offset + 1, line: 2, column: column + 1 } });
  p.yytext = '2';
  p.yylloc = at(4, 1);
  p.parse(Sum.NUM, 2, undefined, p.yylloc);
  p.yytext = '+';
  p.yylloc = at(6, 3);
  p.parse(Sum.PLUS, undefined, undefined, p.yylloc);
  p.yytext = ')';
  p.yylloc = at(8, 5);
  const loc = p.yylloc;
  assert.throws(() => p.parse(Sum.RP, ')', undefined, loc), (e) => {
    assert.equal(e.message, '2:5: unexpected RP ")", expected NUM or LP');
    assert.equal(e.location, loc);
    assert.equal(e.token, 'RP');
    return true;
  });
});

test('a grammar with %syntax_error keeps control; an empty one recovers silently as before', () => {
  const Kept = build(`%syntax_error { this.yyextra.push(this.errorMessage()); }\n${SUM}`);
  const seen = [];
  // Without the error symbol the bad token is dropped: 2 + 3 4 is 5.
  assert.equal(feed(new Kept(), 'NUM=2 PLUS NUM=3 NUM=4', seen), 5);
  assert.deepEqual(seen, ['unexpected NUM, expected end of input, PLUS or TIMES']);
  const Silent = build(`%syntax_error {}\n${SUM}`);
  assert.equal(feed(new Silent(), 'NUM=2 PLUS NUM=3 NUM=4'), 5);
});

