// Syntax errors of generated parsers: the SyntaxError thrown without
// %syntax_error, and the messages that a messages file gives each state.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { build, feed, runVesk, tempDir, SOURCE_DIR, SMALL, ownMessage, ownExpected } = require('./helpers');
const { randomGrammar } = require('../diff/random_grammar');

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
    const thrower = new Sum();
    const e = outcome(thrower, input);
    assert.ok(e instanceof SyntaxError, `${input}: ${JSON.stringify(e)}`);
    assert.equal(e.message, ownMessage(message), input);
    assert.equal(thrower.errorMessage(), ownMessage(message), `${input}: errorMessage() afterwards`);
    assert.equal(e.token, token, input);
    assert.equal(e.value, value, input);
    assert.deepEqual(e.expected, ownExpected(expected), input);
    assert.equal(e.location, undefined, input);
  }
  const p = new Sum();
  assert.ok(outcome(p, 'NUM=1 NUM=2') instanceof SyntaxError);
  p.reset();
  assert.equal(feed(p, 'NUM=2 PLUS NUM=3 TIMES NUM=4'), 14, 'after reset() the parser is reusable');
});

// The parser gives the input up when it throws its own SyntaxError: the
// partial parse and the offending token are destroyed once each, and the
// next token begins a new input, without a reset().
test('after its own SyntaxError the parser has dropped the input and takes a new one', () => {
  const P = build(`%name D
%token_destructor { this.yyextra.push('token ' + $$); }
%destructor expr { this.yyextra.push('expr ' + $$); }
${SUM.replace('%name Sum', '')}`);
  const p = new P();
  const log = [];
  p.parse(P.NUM, 2, log);
  p.parse(P.PLUS, '+', log);
  p.parse(P.NUM, 3, log);
  assert.throws(() => p.parse(P.NUM, 4, log), SyntaxError);
  // 2 + 3 is reduced before the error is found (the reduction destroys the
  // unlabelled '+'); then the stack holds expr 5.
  assert.deepEqual(log.sort(), ['expr 5', 'token +', 'token 4']);
  log.length = 0;
  p.parse(P.NUM, 6, log);
  assert.equal(p.parse(0, undefined, log), 6);
  assert.deepEqual(log, []);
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
    // Without the built-in lexer the small driver knows no text to quote.
    assert.equal(e.message, SMALL ? '2:5: unexpected RP' : '2:5: unexpected RP ")", expected NUM or LP');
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


// A fault of the messages file (random grammars may have others: rules
// that cannot be reduced, conflicts).
const MESSAGES_FAULT = /messages|has no message|The input|before any/;

// The listing of a grammar given a message of its own in every entry
// ("entry K: {token} / {expected}"), compiled into its parser. Returns the
// parser and the entries: inputs (token names), state and expected names
// as the listing gives them, and the message.
function withMessages(text, tag) {
  const dir = tempDir(tag);
  // (A second %stack_size is refused.)
  const size = /^%stack_size/m.test(text) ? '' : '%stack_size 1000\n';
  fs.writeFileSync(path.join(dir, 'gram.y'), `%error_messages "gram.messages"\n${size}${text}`);
  const list = runVesk(['--list-errors', 'gram.y'], dir);
  assert.doesNotMatch(list.stderr, MESSAGES_FAULT, tag);
  const entries = [];
  const blocks = list.stdout.split('\n\n').slice(1).map((b) => {
    const lines = b.replace(/\n$/, '').split('\n');
    const k = entries.length;
    const message = `entry ${k}: {token} / {expected}`;
    entries.push({
      input: lines[0].replace(/^input: /, '').split(' '),
      state: Number(lines.find((l) => l.startsWith('# state ')).slice(8)),
      expected: lines.find((l) => l.startsWith('# expected:')).split(' ').slice(2),
      message,
    });
    return [...lines.slice(0, -1), message].join('\n');
  });
  fs.writeFileSync(path.join(dir, 'gram.messages'), `${blocks.join('\n\n')}\n`);
  const r = runVesk(['-q', 'gram.y'], dir);
  assert.doesNotMatch(r.stderr, MESSAGES_FAULT, `${tag}: the listing compiles`);
  return { P: require(path.join(dir, 'gram.js')), entries };
}

// The extra argument for the examples' action code: every member of it is
// itself, and a call of it gives 0.
const anything = new Proxy(function () {}, { get: () => anything, apply: () => 0 });

// Feeds token names ('$' ends the input); returns how many were taken
// before the parser threw, and what it threw (null when it did not).
function feedNames(p, names) {
  const P = p.constructor;
  for (let i = 0; i < names.length; i++) {
    try {
      p.parse(names[i] === '$' ? 0 : P[names[i]], names[i], anything);
    } catch (e) {
      return { at: i, error: e };
    }
  }
  return { at: names.length, error: null };
}

const describe = (name) => (name === '$' ? 'end of input' : name);
const describeList = (names) => {
  const w = names.map(describe);
  return w.length === 1 ? w[0] : `${w.slice(0, -1).join(', ')} or ${w[w.length - 1]}`;
};

// Each entry's input, fed to the parser, meets its error at its last token,
// in the entry's state, with the entry's message and the listed expected
// tokens.
function checkEntries(P, entries, tag) {
  for (const e of entries) {
    const p = new P();
    const { at, error } = feedNames(p, e.input);
    const where = `${tag}: ${e.input.join(' ')}`;
    assert.ok(error instanceof SyntaxError, where);
    assert.equal(at, e.input.length - 1, where);
    assert.equal(p.yyerrstate, e.state, where);
    assert.deepEqual(error.expected, e.expected, where);
    const last = e.input[e.input.length - 1];
    assert.equal(error.message, e.message.replace('{token}', describe(last)).replace('{expected}', describeList(e.expected)), where);
  }
}

test('every entry of the examples\' listings gives its own message in the parser', () => {
  for (const name of ['json', 'query', 'calc']) {
    // The examples' own %syntax_error code is left out: the default
    // SyntaxError carries the message.
    const text = fs.readFileSync(path.join(SOURCE_DIR, 'examples', name, 'parser.y'), 'utf8')
      .replace(/^%error_messages .*$/m, '')
      .replace(/^%syntax_error \{[^]*?^\}$/m, '');
    const { P, entries } = withMessages(text, name);
    assert.ok(entries.length >= 10, name);
    checkEntries(P, entries, name);
  }
});

// The listing against every input up to four tokens long on random grammars:
// each state where some such input meets its error is listed, with an input
// no longer than the shortest of those.
test('on random grammars the listing has every error state with a shortest input, and each entry its message', () => {
  let states = 0;
  for (let seed = 1; seed <= 30; seed++) {
    const text = randomGrammar(seed);
    const { P, entries } = withMessages(text, `random-${seed}`);
    checkEntries(P, entries, `seed ${seed}`);
    const listed = new Map(entries.map((e) => [e.state, e.input.length]));
    const names = ['$', ...Object.keys(P).filter((k) => typeof P[k] === 'number')];
    const shortest = new Map();
    let inputs = [[]];
    let exact = true;
    for (let len = 1; len <= 4; len++) {
      const next = [];
      for (const prefix of inputs) {
        for (const t of names) {
          const input = [...prefix, t];
          const p = new P();
          const { at, error } = feedNames(p, input);
          // A stack overflow (empty rules reduced without end) throws a
          // RangeError: no syntax error, and no input to go on from.
          if (error instanceof RangeError) continue;
          if (error !== null) {
            if (at === input.length - 1 && !shortest.has(p.yyerrstate)) shortest.set(p.yyerrstate, { len, exact });
          } else if (t !== '$') {
            next.push(input);
          }
        }
      }
      // Past 3000 prefixes the inputs are a sample: a state first met in it
      // may have a shorter input than the sample shows.
      if (next.length > 3000) exact = false;
      inputs = next.slice(0, 3000);
    }
    for (const [state, { len, exact: whole }] of shortest) {
      assert.ok(listed.has(state), `seed ${seed}: state ${state} is not listed`);
      if (whole) assert.equal(listed.get(state), len, `seed ${seed}: state ${state}`);
      else assert.ok(listed.get(state) <= len, `seed ${seed}: state ${state}`);
      states++;
    }
  }
  assert.ok(states > 100, `only ${states} states checked`);
});

// With the built-in lexer, a listed input is one a user can type: no token
// the lexer cannot make (the wildcard ANY, which only the grammar names)
// stands in it, and its tokens written as text meet the error at the last
// one, with the entry's message.
test('with the built-in lexer the listing gives inputs that can be typed', () => {
  const lexemes = { ID: 'ab', NUM: '12', LP: '(', RP: ')', $: '' };
  const { P, entries } = withMessages(String.raw`
%wildcard ANY.
%lexer {
  skip "\s+"
  ID "[a-z]+"
  NUM "\d+"
  LP '('
  RP ')'
}
s ::= items.
items ::= .
items ::= items item.
item ::= ID.
item ::= LP words RP.
words ::= .
words ::= words ANY.
`, 'typed');
  // At the start only RP and NUM (and ANY, first in code order as the
  // first declared; NUM, which no rule names, last) meet an error; inside
  // the parentheses, where ANY takes every token, only the end does.
  assert.deepEqual(entries.map((e) => e.input.join(' ')), ['RP', 'LP $']);
  for (const e of entries) {
    for (const name of e.input) assert.ok(name in lexemes, `${e.input.join(' ')}: ${name} cannot be typed`);
    const text = e.input.map((n) => lexemes[n]).join(' ');
    const offset = text.length - lexemes[e.input[e.input.length - 1]].length;
    assert.throws(() => new P().parseText(text), (err) => {
      assert.ok(err instanceof SyntaxError, text);
      assert.equal(err.location.start.offset, offset, text);
      assert.match(err.message, new RegExp(`entry ${entries.indexOf(e)}: `), text);
      return true;
    });
  }
});

test('a message keeps its quotes, backslashes, line breaks and line separators in the parser', () => {
  const dir = tempDir('escapes');
  fs.writeFileSync(path.join(dir, 'gram.y'), `%error_messages "gram.messages"\n${SUM}`);
  const odd = 'say "no" \\ to {token}\u2028twice: {token}; tab\there';
  fs.writeFileSync(path.join(dir, 'gram.messages'), [
    'input: $', 'input: LP $', 'input: NUM PLUS $', 'input: NUM TIMES $', odd, 'and a second line', '',
    'input: NUM NUM', 'operator', '', 'input: LP NUM $', 'closing', ''].join('\n'));
  const r = runVesk(['-q', 'gram.y'], dir);
  assert.equal(r.status, 0, r.stderr);
  const Sum = require(path.join(dir, 'gram.js'));
  const e = outcome(new Sum(), 'NUM=1 PLUS');
  const filled = odd.replaceAll('{token}', 'end of input');
  assert.equal(e.message, `${filled}\nand a second line`);
  assert.equal(outcome(new Sum(), 'LP NUM=1').message, 'closing');
});

test('with the built-in lexer the message gives the token\'s text and position, from the messages file', () => {
  const dir = tempDir('lexer');
  fs.writeFileSync(path.join(dir, 'sum.y'), `%name Sum
%error_messages "sum.messages"
%left PLUS.
%lexer {
  skip "\\s+"
  NUM "[0-9]+" { return Number(text); }
  PLUS '+'
}
total(T) ::= expr(E). { T = E; }
expr(A) ::= expr(B) PLUS expr(C). { A = B + C; }
expr(A) ::= NUM(N). { A = N; }
`);
  // Three error states: at the start, after an expression, after "+".
  fs.writeFileSync(path.join(dir, 'sum.messages'),
    'input: $\ninput: NUM PLUS $\na number is missing, found {token}\n\ninput: NUM NUM\n{token} after a sum; {expected} could come\n');
  const r = runVesk(['-q', 'sum.y'], dir);
  assert.equal(r.status, 0, r.stderr);
  const Sum = require(path.join(dir, 'sum.js'));
  const cases = [
    ['2 +\n 3 4', '2:4: NUM "4" after a sum; end of input or PLUS could come', 'NUM', 4, { offset: 7, line: 2, column: 4 }],
    ['2 + ', '1:5: a number is missing, found end of input', '$', undefined, { offset: 4, line: 1, column: 5 }],
    ['+', '1:1: a number is missing, found PLUS "+"', 'PLUS', '+', { offset: 0, line: 1, column: 1 }],
  ];
  for (const [text, message, token, value, start] of cases) {
    assert.throws(() => new Sum().parseText(text), (e) => {
      assert.ok(e instanceof SyntaxError);
      assert.equal(e.message, message, text);
      assert.equal(e.token, token, text);
      assert.equal(e.value, value, text);
      assert.deepEqual(e.location.start, start, text);
      return true;
    });
  }
});

test('errorMessage() still gives the message after a %syntax_error that threw, repaired or not', () => {
  const cases = [
    // the grammar's repair, the input, the message
    ['', 'NUM=2 NUM=3', 'unexpected NUM, expected end of input, PLUS or TIMES'],
    ['%repair {}', 'NUM=2 NUM=3 PLUS NUM=4', 'unexpected NUM, expected end of input, PLUS or TIMES'],
    ['%repair {}', 'LP NUM=1 TIMES', 'unexpected end of input, expected NUM or LP'],
  ];
  for (const [repair, input, message] of cases) {
    const P = build(`%syntax_error { throw new Error('reported: ' + this.errorMessage()); }\n${repair}\n${SUM}`);
    const p = new P();
    assert.throws(() => feed(p, input), { message: `reported: ${message}` }, `${repair} ${input}`);
    assert.equal(p.errorMessage(), message, `${repair} ${input}: afterwards`);
    assert.throws(() => p.expected(), /must be reset/, `${repair} ${input}: still broken`);
  }
});
