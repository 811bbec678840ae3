// The built-in lexer's DFA against JavaScript's own RegExp: random patterns
// of the supported syntax, random strings, the longest match; and the
// overlaps the generator reports against a brute-force search.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const { build, generate } = require('./helpers');
const { rng } = require('../diff/sentences');

const ATOMS = ['a', 'b', 'c', '1', '\\.', '.', '\\d', '\\w', '\\s', '\\D', '[a-c]', '[^b]', '[b1-3_]',
  '\\u{1F600}', '\u00e9', '[\\u00e0-\\u00ff]', '\\n', '[^\\s]', '\\x61', '[\\w.]',
  '[\\u{1F600}-\\u{1F64F}a]', '[^\\u{1F600}]', '\\S'];

function randomPattern(r, depth = 0) {
  const pick = (xs) => xs[Math.floor(r() * xs.length)];
  const n = 1 + Math.floor(r() * 3);
  let out = '';
  for (let i = 0; i < n; i++) {
    let atom = depth < 2 && r() < 0.25 ? `(${randomPattern(r, depth + 1)}${r() < 0.5 ? '|' + randomPattern(r, depth + 1) : ''})` : pick(ATOMS);
    const q = r();
    if (q < 0.15) atom += '*';
    else if (q < 0.3) atom += '+';
    else if (q < 0.4) atom += '?';
    else if (q < 0.5) atom += pick(['{2}', '{1,3}', '{0,2}', '{2,}']);
    out += atom;
  }
  return out;
}

const CHARS = ['a', 'b', 'c', '1', '2', ' ', '\n', '.', '_', '\u00e9', '\u{1F600}', 'z', '\t'];

function randomString(r) {
  let s = '';
  const n = Math.floor(r() * 7);
  for (let i = 0; i < n; i++) s += CHARS[Math.floor(r() * CHARS.length)];
  return s;
}

// The longest prefix (ending between code points, at least one long) that
// the RegExp matches whole, or -1.
function oracle(re, s) {
  let best = -1;
  for (let k = 1; k <= s.length; k++) {
    const c = s.charCodeAt(k - 1);
    if (c >= 0xD800 && c <= 0xDBFF && k < s.length) continue;
    if (re.test(s.slice(0, k))) best = k;
  }
  return best;
}

// The patterns must not match the empty string (the generator refuses them).
function patterns(seed, count) {
  const r = rng(seed);
  const out = [];
  while (out.length < count) {
    const p = randomPattern(r);
    if (!new RegExp(`^(?:${p})$`, 'u').test('')) out.push(p);
  }
  return out;
}

// The grammar quotes a pattern between double quotes: a quote in it is \".
const quote = (p) => `"${p.replace(/"/g, '\\"')}"`;

test('the longest match of every random pattern is the one RegExp finds', () => {
  const pats = patterns(7, 150);
  const modes = pats.map((p, i) => `  mode M${i} { T${i} ${quote(p)} }`).join('\n');
  const P = build(`%lexer {\n  ANY "[^]"\n${modes}\n}\nprog ::= ANY.\n${pats.map((_, i) => `prog ::= T${i}.`).join('\n')}\n`, { tag: 'dfa' });
  const r = rng(99);
  let checked = 0;
  pats.forEach((p, i) => {
    const re = new RegExp(`^(?:${p})$`, 'u');
    for (let k = 0; k < 40; k++) {
      // Half the strings start with a match of the pattern, found by trying.
      let s = randomString(r);
      if (k % 2 === 0) {
        for (let t = 0; t < 20 && oracle(re, s) < 0; t++) s = randomString(r);
      }
      const want = oracle(re, s);
      const tokens = P.tokenize(s, undefined, `M${i}`);
      const got = s.length === 0 || tokens.length === 0 || tokens[0].code < 0 ? -1 : tokens[0].text.length;
      assert.equal(got, want, `pattern /${p}/ on ${JSON.stringify(s)}`);
      checked += want > 0 ? 1 : 0;
    }
  });
  assert.ok(checked > 1000, `only ${checked} strings matched`);
});

// Strings over {a, b, c} up to length 5.
function allStrings() {
  const out = [''];
  for (let i = 0; i < out.length; i++) {
    if (out[i].length < 5) for (const c of 'abc') out.push(out[i] + c);
  }
  return out.slice(1);
}

test('every overlap is found, and its example matches both patterns', () => {
  const strings = allStrings();
  const pool = ['a', 'ab', 'a+', '[ab]+', 'b*a', '(ab)+', 'a?b', 'c', '[^a]', 'ba|ab', 'a{2,3}', '(a|b)c', 'b+', 'abc'];
  const r = rng(3);
  for (let round = 0; round < 25; round++) {
    const set = [...new Set(Array.from({ length: 2 + Math.floor(r() * 4) }, () => pool[Math.floor(r() * pool.length)]))];
    const rules = set.map((p, i) => `  T${i} ${quote(p)}`).join('\n');
    const g = generate(`%lexer {\n${rules}\n}\nprog ::= x.\n${set.map((_, i) => `x ::= T${i}.`).join('\n')}\n`, { tag: 'ovl' });
    const report = fs.readFileSync(g.out, 'utf8');
    const found = new Map();
    for (const m of report.matchAll(/^  T(\d+) and T(\d+) both match "(.*)"; T(\d+) wins/gm)) {
      found.set(`${m[1]},${m[2]}`, JSON.parse(`"${m[3]}"`));
    }
    const res = set.map((p) => new RegExp(`^(?:${p})$`));
    for (let i = 0; i < set.length; i++) {
      for (let j = i + 1; j < set.length; j++) {
        const both = strings.find((s) => res[i].test(s) && res[j].test(s));
        const ex = found.get(`${i},${j}`);
        if (both !== undefined) assert.ok(ex !== undefined, `${set[i]} and ${set[j]} both match ${both}:\n${report}`);
        if (ex !== undefined) {
          assert.ok(res[i].test(ex) && res[j].test(ex), `example ${ex} of ${set[i]} and ${set[j]}`);
          if (both !== undefined) assert.ok(ex.length <= both.length, `example ${ex} longer than ${both}`);
        }
      }
    }
    // Every pair of tokens that x can take is warned about: each overlap
    // has its line, with the later rule's line number.
    const warned = [...g.stderr.matchAll(/^gram\.y:(\d+): tokens T(\d+) and T(\d+) both match/gm)];
    assert.equal(warned.length, found.size, g.stderr);
    for (const w of warned) assert.equal(Number(w[1]), 2 + Number(w[3]), w[0]);
  }
});
