// The examples, each generated from its grammar into a scratch copy of its
// directory and run there: the calculator's command line, the JSON reader
// against JSON.parse, the query language.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { SOURCE_DIR, tempDir, runVesk } = require('./helpers');

// Copies examples/<name> to a scratch directory and generates its parser
// with the program's own template search (the template beside vesk).
function prepare(name) {
  const dir = tempDir(name);
  fs.cpSync(path.join(SOURCE_DIR, 'examples', name), dir, { recursive: true });
  for (const f of ['parser.js', 'parser.out']) fs.rmSync(path.join(dir, f), { force: true });
  const r = runVesk(['parser.y'], dir);
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stderr, '');
  return dir;
}

test('calc: the quick-start command prints 14', () => {
  const dir = prepare('calc');
  const r = spawnSync(process.execPath, [path.join(dir, 'calc.js'), '2*(3+4)'], { encoding: 'utf8' });
  assert.deepEqual([r.status, r.stdout, r.stderr], [0, '14\n', '']);
});

test('calc: precedence, unary minus, variables and recovery line by line', () => {
  const { evaluate } = require(path.join(prepare('calc'), 'calc.js'));
  const text = [
    '1 + 2 * 3', '-2 ^ 2', '2 ^ 3 ^ 2', '-2 * 3', '2 ^ -1', '7 % 4 - 10 / 4',
    'x = 2 + 1', '1 + * 2', 'x * x', '(1', '+', 'y', 'x', '2 $ 3', '2\t# 3', '',
  ].join('\n');
  assert.deepEqual(evaluate(text), [
    { value: 7 }, { value: -4 }, { value: 512 }, { value: -6 }, { value: 0.5 }, { value: 0.5 },
    { value: 3 },
    { error: "line 8, column 5: syntax error at '*'" },
    { value: 9 },
    { error: 'line 10, column 3: syntax error at end of line' },
    { error: "line 11, column 1: syntax error at '+'" },
    { error: 'line 12: unknown variable y' },
    { value: 3 },
    { error: "line 14, column 3: unexpected character '$'" },
    { error: "line 15, column 3: unexpected character '#'" },
  ]);
});

test('calc with repair: each bad line is mended, the error says how, and the line gives its value', () => {
  const { evaluate } = require(path.join(prepare('calc'), 'calc.js'));
  const text = ['2*(3+4', '1 + * 2', 'x = 3 4', 'x', '+', 'x', '1 +', '* 2'].join('\n');
  // At the same place a deletion goes before an insertion: "1 + 2", "x = 3".
  // The last error comes two tokens after the one before it: a repair must
  // let three tokens shift, so one repair mends both.
  assert.deepEqual(evaluate(text, new Map(), { repair: true }), [
    { error: "line 1, column 7: syntax error at end of line, inserted ')'" }, { value: 14 },
    { error: "line 2, column 5: syntax error at '*', deleted '*'" }, { value: 3 },
    { error: "line 3, column 7: syntax error at '4', deleted a number" }, { value: 3 }, { value: 3 },
    { error: "line 5, column 1: syntax error at '+', deleted '+'" }, { value: 3 },
    { error: "line 7, column 4: syntax error at end of line, deleted a line end, deleted '*'" }, { value: 3 },
  ]);
  // An inserted name has no spelling: it reads as 0, with no second error.
  assert.deepEqual(evaluate('2*(3+', new Map(), { repair: true }), [
    { error: "line 1, column 6: syntax error at end of line, inserted a name, inserted ')'" }, { value: 6 },
  ]);
});

test('json: lint mends every syntax error in one pass and says where', () => {
  const { lint } = require(path.join(prepare('json'), 'json.js'));
  const cases = [
    ['[1, 2', [1, 2], ["Missing ']', inserted; expected ',' or ']' at line 1, column 6 (offset 5)"]],
    ['[1,, 2]', [1, 2], ["Unexpected ',', deleted; expected a value at line 1, column 4 (offset 3)"]],
    ['{"a" 1}', { a: 1 }, ["Missing ':', inserted; expected ':' at line 1, column 6 (offset 5)"]],
    // Deleting "b" would leave ': [', so a ',' goes before it; then deleting
    // 'false' costs as much as inserting a ',', and a deletion comes first.
    ['{"a": 1\n "b": [true false]}', { a: 1, b: [true] }, [
      "Missing ',', inserted; expected '}' or ',' at line 2, column 2 (offset 9)",
      "Unexpected 'false', deleted; expected ',' or ']' at line 2, column 13 (offset 20)"]],
    ['[1] 2', [1], ["Unexpected '2', deleted; expected end of input at line 1, column 5 (offset 4)"]],
    ['{"ok": [1, 2]}', { ok: [1, 2] }, []],
  ];
  for (const [doc, value, problems] of cases) assert.deepEqual(lint(doc), { value, problems }, doc);
});

test('json: the same values as JSON.parse, deep nesting and every escape', () => {
  const { parse } = require(path.join(prepare('json'), 'json.js'));
  const deep = '['.repeat(5000) + '{"k": [1]}' + ']'.repeat(5000);
  const docs = [
    '0', '-0', '3.25e-2', '-12E+3', '"plain"', 'true', 'false', 'null', '[]', '{}', ' [ ] ',
    '{"a": 1, "b": [true, false, null], "c": {"d": "e"}}',
    '"\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u0041\\u00e9\\ud83d\\ude00"',
    '{"__proto__": {"x": 1}, "a": 1, "a": 2}',
    '[1, [2, [3, [4]]], {"": ""}]',
    '\t\r\n{\n  "spaced" : [ 1 , 2 ]\n}\n',
    // Escapes at either end of a string and side by side, between the runs
    // the lexer slices whole.
    '["\\n", "a\\n", "\\na", "a\\"b\\"c", "\\\\\\/", ""]',
    // Lone surrogates, escaped or raw, stay single code units.
    '["\\ud800", "\\udc00\\ud83d", "x\ud800", "\udc00"]',
    '[true,false,null,-0.5e-3,1E+2,0e0,10,-7]',
  ];
  const { parseText } = require(path.join(prepare('json'), 'json.js'));
  for (const doc of docs) {
    assert.deepEqual(parse(doc), JSON.parse(doc), doc);
    assert.deepEqual(parseText(doc), JSON.parse(doc), doc);
  }
  // Too deep for a recursive comparison: walk down.
  let v = parse(deep);
  for (let i = 0; i < 5000; i++) {
    assert.ok(Array.isArray(v) && v.length === 1);
    v = v[0];
  }
  assert.deepEqual(v, { k: [1] });
  v = parseText(deep);
  for (let i = 0; i < 5000; i++) v = v[0];
  assert.deepEqual(v, { k: [1] });
  const proto = parse('{"__proto__": {"x": 1}}');
  assert.equal(Object.getPrototypeOf(proto), Object.prototype);
  assert.deepEqual(Object.keys(proto), ['__proto__']);
});

// parser.messages is written for the parser with default reductions. Built
// with -c, the parser finds each error at the same token, but sometimes in
// a state it would have reduced out of first: there the message of the file
// does not apply, and it gives the default one. Every token sequence of up
// to four tokens: the same token fails in both, with the same message or
// the default one, and the file's messages are in use under -c.
test('json: without compression, the same messages file, the same errors', () => {
  const dir = tempDir('json-c');
  fs.cpSync(path.join(SOURCE_DIR, 'examples', 'json'), dir, { recursive: true });
  for (const [flags, out] of [[[], 'plain.js'], [['-c'], 'uncompressed.js']]) {
    const r = runVesk([...flags, '-o', out, 'parser.y'], dir);
    assert.deepEqual([r.status, r.stderr], [0, ''], flags.join(' '));
  }
  const plain = require(path.join(dir, 'plain.js'));
  const uncompressed = require(path.join(dir, 'uncompressed.js'));
  const names = ['LBRACE', 'RBRACE', 'LBRACKET', 'RBRACKET', 'COLON', 'COMMA', 'TRUE', 'NUMBER', 'STRING'];
  const extra = { unexpected: (major, message) => { throw Object.assign(new Error(message), { fromParser: true }); } };
  // The index of the token that fails ($ last) and the message, or null.
  const run = (P, tokens) => {
    const p = new P();
    for (let i = 0; i <= tokens.length; i++) {
      try {
        if (i === tokens.length) p.parse(0, undefined, extra);
        else p.parse(P[tokens[i]], tokens[i] === 'STRING' ? 'k' : 1, extra);
      } catch (e) {
        if (!e.fromParser) throw e;
        return [i, e.message];
      }
    }
    return null;
  };
  let same = 0;
  let fallback = 0;
  const walk = (tokens) => {
    const want = run(plain, tokens);
    const got = run(uncompressed, tokens);
    if (want === null) {
      assert.equal(got, null, tokens.join(' '));
    } else {
      assert.ok(got !== null, tokens.join(' '));
      assert.equal(got[0], want[0], `${tokens.join(' ')}: the token that fails`);
      if (got[1] === want[1]) same++;
      else {
        assert.match(got[1], /^unexpected .*, expected /, `${tokens.join(' ')}: ${want[1]}`);
        fallback++;
      }
    }
    if (tokens.length < 4 && (want === null || want[0] === tokens.length)) {
      for (const n of names) walk([...tokens, n]);
    }
  };
  walk([]);
  assert.ok(same > 0 && fallback > 0, `${same} the same, ${fallback} the default message`);
});

test('json: bad documents give an error with the position', () => {
  const { parse } = require(path.join(prepare('json'), 'json.js'));
  const cases = [
    // A syntax error says what the parser expected there.
    // The messages are those of examples/json/parser.messages.
    ['[1,, 2]', "Unexpected ',', expected a value after ',' at line 1, column 4 (offset 3)"],
    ['{"a": 1,}', "Unexpected '}', expected a string key after ',' at line 1, column 9 (offset 8)"],
    ['[1, 2', "Unexpected end of input, expected ',' or ']' after an array element at line 1, column 6 (offset 5)"],
    ['{"a": 1 ]', "Unexpected ']', expected ',' or '}' after a member at line 1, column 9 (offset 8)"],
    ['[:]', "Unexpected ':', expected a value or ']' after '[' at line 1, column 2 (offset 1)"],
    ['{\n  "a" 1\n}', "Unexpected '1', expected ':' after the key at line 2, column 7 (offset 8)"],
    ['{"a": 1, "b" 2}', "Unexpected '2', expected ':' after the key at line 1, column 14 (offset 13)"],
    ['{"a": 1, "b": }', "Unexpected '}', expected a value after ':' at line 1, column 15 (offset 14)"],
    ['[1] 2', "Unexpected '2', expected end of input after the value at line 1, column 5 (offset 4)"],
    ['', 'Unexpected end of input, expected a value at line 1, column 1 (offset 0)'],
    ['"tab\there"', 'Control character in string at line 1, column 5 (offset 4)'],
    ['"\\x"', 'Bad escape at line 1, column 2 (offset 1)'],
    ['"open', 'Unterminated string at line 1, column 1 (offset 0)'],
    ['[01]', "Unexpected '1', expected ',' or ']' after an array element at line 1, column 3 (offset 2)"],
    ['nul', "Unexpected character 'n' at line 1, column 1 (offset 0)"],
    // A keyword is the whole run of letters.
    ['[truex]', "Unexpected character 't' at line 1, column 2 (offset 1)"],
    ['[1] x', "Unexpected character 'x' at line 1, column 5 (offset 4)"],
    ['"a\nb"', 'Control character in string at line 1, column 3 (offset 2)'],
    ['"\\u12G4"', 'Bad \\u escape at line 1, column 2 (offset 1)'],
    ['"ab\\u12', 'Bad \\u escape at line 1, column 4 (offset 3)'],
    ['"a\\n', 'Unterminated string at line 1, column 1 (offset 0)'],
    // A number that stops where a digit must follow is reported at its start.
    ['-', 'Bad number at line 1, column 1 (offset 0)'],
    ['[-x]', 'Bad number at line 1, column 2 (offset 1)'],
    ['[1.]', 'Bad number at line 1, column 2 (offset 1)'],
    ['1.e5', 'Bad number at line 1, column 1 (offset 0)'],
    ['[0, 12e]', 'Bad number at line 1, column 5 (offset 4)'],
    ['-3E+', 'Bad number at line 1, column 1 (offset 0)'],
    ['+1', "Unexpected character '+' at line 1, column 1 (offset 0)"],
    ['.5', "Unexpected character '.' at line 1, column 1 (offset 0)"],
  ];
  for (const [doc, message] of cases) {
    assert.throws(() => JSON.parse(doc), SyntaxError, doc);
    assert.throws(() => parse(doc), { name: 'SyntaxError', message }, doc);
  }
  assert.deepEqual(parse('[1]'), [1], 'usable after errors');
  // The parser's own lexer stops at the first text that no token matches.
  const { parseText } = require(path.join(prepare('json'), 'json.js'));
  for (const [doc] of cases) assert.throws(() => parseText(doc), { name: 'SyntaxError', message: / at line \d+, column \d+ / }, doc);
  for (const [doc, message] of [
    ['[1,, 2]', "Unexpected ',', expected a value after ',' at line 1, column 4 (offset 3)"],
    ['{\n  "a" 1\n}', "Unexpected '1', expected ':' after the key at line 2, column 7 (offset 8)"],
    ['[1] x', "Unexpected character 'x', expected end of input after the value at line 1, column 5 (offset 4)"],
    ['[truex]', "Unexpected character 'x', expected ',' or ']' after an array element at line 1, column 6 (offset 5)"],
    ['"open', "Unexpected character '\"', expected a value at line 1, column 1 (offset 0)"],
    ['[01]', "Unexpected '1', expected ',' or ']' after an array element at line 1, column 3 (offset 2)"],
  ]) {
    assert.throws(() => parseText(doc), { name: 'SyntaxError', message }, doc);
  }
  assert.deepEqual(parseText('[1]'), [1], 'usable after errors');
});

test('query: keywords as names, wildcard, token classes, destructors and recovery', () => {
  const { run } = require(path.join(prepare('query'), 'query.js'));
  const r = run(`
    SELECT name, order FROM order WHERE order >= 3 AND NOT name LIKE 'x''%' ORDER BY name DESC LIMIT 10;
    SELECT HINT(use index a SELECT ( fast) * FROM t WHERE n < 2.5 OR n = 1;
    SELECT a FROM t WHERE a = 1 AND ;
    select limit from desc order by by;
    SELECT a FROM b WHERE c = # 1;
  `);
  assert.deepEqual(r.statements, [
    {
      table: 'order', columns: ['name', 'order'],
      where: { and: [
        { op: '>=', left: { column: 'order' }, right: { value: 3 } },
        { not: { op: 'like', left: { column: 'name' }, right: { value: "x'%" } } },
      ] },
      order: { column: 'name', direction: 'desc' }, limit: 10,
    },
    {
      table: 't', columns: ['*'], hint: 'use index a SELECT ( fast',
      where: { or: [
        { op: '<', left: { column: 'n' }, right: { value: 2.5 } },
        { op: '=', left: { column: 'n' }, right: { value: 1 } },
      ] },
      order: null, limit: null,
    },
    { table: 'desc', columns: ['limit'], where: null, order: { column: 'by', direction: 'asc' }, limit: null },
  ]);
  assert.deepEqual(r.errors, [
    "syntax error at line 4, column 37: unexpected ';', expected a condition after AND",
    "line 6, column 31: unexpected character '#'",
  ]);
  assert.deepEqual(r.notes, ['dropped condition {"op":"=","left":{"column":"a"},"right":{"value":1}}']);
});
