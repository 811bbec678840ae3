// Deterministic workloads of the generated-parser benchmark: one million
// arithmetic tokens and a 5 MiB JSON document, with their token arrays and the
// reference results every parser's output is checked against.
'use strict';

// Token kinds of the arithmetic workload. Each tool maps them to its own codes.
const A = { NUM: 0, PLUS: 1, MINUS: 2, TIMES: 3, DIVIDE: 4, LPAREN: 5, RPAREN: 6 };
const A_NAMES = ['NUM', 'PLUS', 'MINUS', 'TIMES', 'DIVIDE', 'LPAREN', 'RPAREN'];

// Token kinds of the JSON workload.
const J = {
  LBRACE: 0, RBRACE: 1, LBRACKET: 2, RBRACKET: 3, COLON: 4, COMMA: 5,
  STRING: 6, NUMBER: 7, TRUE: 8, FALSE: 9, NULL: 10,
};
const J_NAMES = ['LBRACE', 'RBRACE', 'LBRACKET', 'RBRACKET', 'COLON', 'COMMA',
  'STRING', 'NUMBER', 'TRUE', 'FALSE', 'NULL'];

// The arithmetic is done modulo a prime small enough that every product of two
// residues is an exact double, so every tool's result can be compared exactly.
// Division is truncating integer division of the residues, and 0 when the
// divisor is 0. Every grammar's actions spell out these same expressions:
//   a + b: (a + b) % 1000003        a - b: (a - b + 1000003) % 1000003
//   a * b: (a * b) % 1000003        a / b: b === 0 ? 0 : (a / b) | 0
const MOD = 1000003;
const ops = {
  add: (a, b) => (a + b) % MOD,
  sub: (a, b) => (a - b + MOD) % MOD,
  mul: (a, b) => (a * b) % MOD,
  div: (a, b) => (b === 0 ? 0 : (a / b) | 0),
};

// Small fast PRNG (mulberry32): the same seed gives the same workload on every
// machine and Node version.
function rng(seed) {
  let s = seed >>> 0;
  return function next() {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Arithmetic tokens: operands joined by the four operators, with parentheses
// nested at most 24 deep. Generation stops at the first point at or past
// `target` tokens where the expression is complete.
function makeArith(target = 1000000, seed = 7) {
  const rand = rng(seed);
  const kinds = new Uint8Array(target + 64);
  const values = new Int32Array(target + 64);
  let n = 0;
  let depth = 0;
  let wantOperand = true;
  for (;;) {
    if (wantOperand) {
      if (depth < 24 && n < target && rand() < 0.12) {
        kinds[n++] = A.LPAREN;
        depth++;
      } else {
        values[n] = 1 + Math.floor(rand() * 99999);
        kinds[n++] = A.NUM;
        wantOperand = false;
      }
    } else if (depth > 0 && (n >= target || rand() < 0.1)) {
      kinds[n++] = A.RPAREN;
      depth--;
    } else if (n >= target) {
      break;
    } else {
      const r = rand();
      kinds[n++] = r < 0.3 ? A.PLUS : r < 0.55 ? A.MINUS : r < 0.9 ? A.TIMES : A.DIVIDE;
      wantOperand = true;
    }
  }
  const w = { kinds: kinds.subarray(0, n), values: values.subarray(0, n), count: n };
  w.expected = evalArith(w);
  return w;
}

// Reference evaluator, independent of every grammar: operator precedence by
// two explicit stacks (* and / bind tighter than + and -, all left-associative).
function evalArith({ kinds, values, count }) {
  const vals = [];
  const opsStack = [];
  const prec = (k) => (k === A.PLUS || k === A.MINUS ? 1 : 2);
  const apply = () => {
    const op = opsStack.pop();
    const b = vals.pop();
    const a = vals.pop();
    vals.push(op === A.PLUS ? ops.add(a, b) : op === A.MINUS ? ops.sub(a, b)
      : op === A.TIMES ? ops.mul(a, b) : ops.div(a, b));
  };
  for (let i = 0; i < count; i++) {
    const k = kinds[i];
    if (k === A.NUM) vals.push(values[i]);
    else if (k === A.LPAREN) opsStack.push(k);
    else if (k === A.RPAREN) {
      while (opsStack[opsStack.length - 1] !== A.LPAREN) apply();
      opsStack.pop();
    } else {
      while (opsStack.length && opsStack[opsStack.length - 1] !== A.LPAREN &&
             prec(opsStack[opsStack.length - 1]) >= prec(k)) apply();
      opsStack.push(k);
    }
  }
  while (opsStack.length) apply();
  if (vals.length !== 1) throw new Error('arithmetic workload is not one expression');
  return vals[0];
}

// The arithmetic tokens as text, for tools that only read characters.
function arithText({ kinds, values, count }) {
  const sym = ['', '+', '-', '*', '/', '(', ')'];
  const parts = new Array(count);
  for (let i = 0; i < count; i++) parts[i] = kinds[i] === A.NUM ? String(values[i]) : sym[kinds[i]];
  return parts.join(' ');
}

// JSON document: an array of records of mixed shapes (nested objects and
// arrays, strings with escapes and non-ASCII characters, integers, decimals,
// exponents, negatives, booleans and nulls), grown until its compact text
// reaches `targetBytes`.
function makeJsonValue(targetBytes = 5 * 1024 * 1024, seed = 11) {
  const rand = rng(seed);
  const int = (n) => Math.floor(rand() * n);
  const pick = (a) => a[int(a.length)];
  const words = ['alpha', 'beta', 'gamma', 'delta', 'id', 'name', 'value', 'kind', 'tags',
    'count', 'price', 'enabled', 'owner', 'children', 'created', 'x', 'y', 'z', 'label',
    'description', 'unit', 'status', 'score', 'ratio', 'items', 'meta', 'path', 'ref'];
  const specials = ['"', '\\', '\n', '\t', '/', '\u00e9', '\u4e2d', '\u0001', '\ud83d\ude00', '\u2028'];
  function str() {
    const len = int(24);
    let s = '';
    for (let i = 0; i < len; i++) {
      const r = rand();
      if (r < 0.03) s += pick(specials);
      else if (r < 0.2) s += ' ';
      else s += String.fromCharCode(97 + int(26));
    }
    return s;
  }
  function num() {
    const r = rand();
    if (r < 0.4) return int(100000);
    if (r < 0.55) return -int(1000000);
    if (r < 0.85) return Math.round((rand() - 0.3) * 1e6) / 1000;
    if (r < 0.95) return (rand() - 0.5) * Math.pow(10, int(40) - 20);
    return int(2) ? 0 : 1e21 * (1 + int(9));
  }
  function value(depth) {
    const r = rand();
    if (depth < 5 && r < 0.12) return object(depth + 1);
    if (depth < 5 && r < 0.2) return array(depth + 1);
    if (r < 0.5) return str();
    if (r < 0.82) return num();
    if (r < 0.9) return true;
    if (r < 0.96) return false;
    return null;
  }
  function object(depth) {
    const o = {};
    const n = int(7);
    for (let i = 0; i < n; i++) {
      let k = pick(words);
      if (k in o) k = k + '_' + i;
      o[k] = value(depth);
    }
    return o;
  }
  function array(depth) {
    const a = [];
    const n = int(8);
    for (let i = 0; i < n; i++) a.push(value(depth));
    return a;
  }
  const doc = [];
  let bytes = 2;
  while (bytes < targetBytes) {
    const rec = {
      id: doc.length, name: str(), score: num(), enabled: rand() < 0.5,
      tags: array(3), attrs: object(2), extra: value(1),
    };
    const t = JSON.stringify(rec);
    bytes += Buffer.byteLength(t) + 1;
    doc.push(rec);
  }
  return doc;
}

// Tokens of a JSON text by a plain scanner of the benchmark's own; string and
// number values are decoded here, outside every timed region.
function tokenizeJson(text) {
  const kinds = [];
  const values = [];
  const re = /[ \t\n\r]*(?:([{}[\]:,])|("(?:[^"\\]|\\.)*")|(-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?)|(true)|(false)|(null))/y;
  const punct = { '{': J.LBRACE, '}': J.RBRACE, '[': J.LBRACKET, ']': J.RBRACKET, ':': J.COLON, ',': J.COMMA };
  let m;
  let last = 0;
  while ((m = re.exec(text)) !== null) {
    last = re.lastIndex;
    if (m[1]) { kinds.push(punct[m[1]]); values.push(null); }
    else if (m[2]) { kinds.push(J.STRING); values.push(JSON.parse(m[2])); }
    else if (m[3]) { kinds.push(J.NUMBER); values.push(Number(m[3])); }
    else if (m[4]) { kinds.push(J.TRUE); values.push(true); }
    else if (m[5]) { kinds.push(J.FALSE); values.push(false); }
    else { kinds.push(J.NULL); values.push(null); }
  }
  if (text.slice(last).trim() !== '') throw new Error(`JSON tokenizer stopped at offset ${last}`);
  return { kinds: Uint8Array.from(kinds), values, count: kinds.length };
}

// The JSON workload: text, tokens and the reference value.
function makeJson(targetBytes, seed) {
  const text = JSON.stringify(makeJsonValue(targetBytes, seed));
  const w = tokenizeJson(text);
  w.text = text;
  w.bytes = Buffer.byteLength(text);
  w.expected = JSON.parse(text);
  return w;
}

module.exports = { A, A_NAMES, J, J_NAMES, MOD, ops, rng, makeArith, evalArith, arithText, makeJson, tokenizeJson };
