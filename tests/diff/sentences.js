// Random token sequences for a grammar read by grammar.js: sentences derived
// from the start symbol (every one is in the language) and mutations of them
// (insertions, deletions, swaps, replacements, cuts and splices), which
// mostly are not. The same seed always gives the same sequences.
'use strict';

// A small deterministic generator (mulberry32).
function rng(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const isTerminal = (s) => typeof s !== 'string' || (s[0] >= 'A' && s[0] <= 'Z');

// One sentence of about `target` tokens: leftmost derivation where a rule is
// chosen at random among those that keep the committed length (tokens written
// plus the shortest yield of the symbols still pending) within the target;
// when none does, or after too many steps, the rule of least height, which
// always ends.
function derive(g, rand, target) {
  const out = [];
  const pending = [g.start];  // a stack: the next symbol is at the end
  let committed = g.minLen.get(g.start);
  let steps = 0;
  const limit = 50 * (target + 10);
  while (pending.length > 0) {
    const s = pending.pop();
    if (isTerminal(s)) {
      out.push(typeof s === 'string' ? s : s.members[Math.floor(rand() * s.members.length)]);
      continue;
    }
    const rules = g.byLhs.get(s);
    const base = committed - g.minLen.get(s);
    let r = null;
    if (++steps < limit) {
      const fits = rules.filter((x) => base + x.minLen <= target);
      if (fits.length > 0) r = fits[Math.floor(rand() * fits.length)];
    }
    if (!r) r = g.best.get(s);
    committed = base + r.minLen;
    for (let i = r.rhs.length - 1; i >= 0; i--) pending.push(r.rhs[i]);
  }
  return out;
}

// A target length: mostly short sentences, some long ones, a few very long.
function targetLength(rand, maxLen) {
  const p = rand();
  const cap = (n) => Math.min(n, maxLen);
  if (p < 0.7) return Math.floor(rand() * cap(30));
  if (p < 0.95) return cap(30 + Math.floor(rand() * 170));
  return cap(200 + Math.floor(rand() * 800));
}

// One to three random edits of a sentence.
function mutate(g, rand, seq, other) {
  const s = seq.slice();
  const pos = (n) => Math.floor(rand() * n);
  const token = () => g.terminals[pos(g.terminals.length)];
  const edits = 1 + pos(3);
  for (let e = 0; e < edits; e++) {
    const kind = pos(8);
    if (kind === 0) {
      s.splice(pos(s.length + 1), 0, token());
    } else if (kind === 1 && s.length > 0) {
      s.splice(pos(s.length), 1);
    } else if (kind === 2 && s.length > 1) {
      const i = pos(s.length - 1);
      [s[i], s[i + 1]] = [s[i + 1], s[i]];
    } else if (kind === 3 && s.length > 1) {
      const i = pos(s.length);
      const j = pos(s.length);
      [s[i], s[j]] = [s[j], s[i]];
    } else if (kind === 4 && s.length > 0) {
      s[pos(s.length)] = token();
    } else if (kind === 5 && s.length > 0) {
      s.length = pos(s.length);
    } else if (kind === 6 && s.length > 0) {
      const i = pos(s.length);
      const j = i + pos(Math.min(8, s.length - i));
      s.splice(pos(s.length + 1), 0, ...s.slice(i, j + 1));
    } else if (kind === 7 && other.length > 0) {
      const i = pos(other.length);
      s.splice(pos(s.length + 1), 0, ...other.slice(i, i + 1 + pos(6)));
    } else {
      s.splice(pos(s.length + 1), 0, token());
    }
  }
  return s;
}

// `count` sequences: {tokens, derived}. About a third are derived sentences,
// the rest mutations of derived sentences.
function sequences(g, { count, seed = 1, maxLen = 1000 }) {
  const rand = rng(seed);
  const result = [];
  let prev = [];
  while (result.length < count) {
    const sentence = derive(g, rand, targetLength(rand, maxLen));
    if (rand() < 0.34) {
      result.push({ tokens: sentence, derived: true });
    } else {
      result.push({ tokens: mutate(g, rand, sentence, prev), derived: false });
    }
    prev = sentence;
  }
  return result;
}

module.exports = { rng, derive, mutate, sequences };
