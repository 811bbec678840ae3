// Properties of automatic repair on small random grammars (full of
// conflicts, default reductions and empty rules) and on random token
// sequences, most of them mutated sentences:
//   - the repaired input is in the language: the edits of p.repairs, applied
//     to the input, parse without a syntax error in a parser without repair;
//   - the first repair costs what a brute-force search finds: every edit
//     script of cost one or two over the held tokens, each checked on a
//     parser without repair (the tokens up to three after the last edit
//     shift, or the input is accepted);
//   - every value (token, inserted token, action result) is taken over by
//     one action or destroyed once, or is the result, also when user code
//     throws during a repair and the parser is reset;
//   - the step bound holds.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { build, SMALL } = require('./helpers');
const { randomGrammar } = require('../diff/random_grammar');
const { readGrammar } = require('../diff/grammar');
const { sequences } = require('../diff/sentences');

const SHIFTS = 3;  // tokens that must shift after a repair's last edit
const AHEAD = 8;   // tokens held at an error, the one that raised it included

// Labels every symbol of every rule and gives each rule an action that takes
// over its children's values.
function instrumented(text) {
  const rules = text.replace(/^(\w+) ::=([^.]*)\./gm, (_, lhs, rhs) => {
    const syms = rhs.split(/\s+/).filter(Boolean);
    const labels = syms.map((_s, i) => `X${i}`);
    return `${lhs}(R) ::= ${syms.map((s, i) => `${s}(${labels[i]})`).join(' ')}. ` +
      `{ R = this.yyextra.make([${labels.join(', ')}]); }`;
  });
  return `${rules}
%token_destructor { this.yyextra.drop($$); }
%default_destructor { this.yyextra.drop($$); }
%syntax_error { this.yyextra.errors.push(this.lastRepair ? this.lastRepair.length : -1); }
%parse_accept { this.yyextra.accepted = true; }
%stack_overflow { this.yyextra.overflow = true; }
%repair { this.yyextra.inserted() }
%stack_size 1000
`;
}

// The values' bookkeeping: each value is an object {id}; make and drop
// take over values, and a value taken over twice (or never made) is a fault.
function session() {
  const s = { live: new Set(), faults: [], errors: [], accepted: false, overflow: false, next: 1 };
  s.leaf = () => {
    const v = { id: s.next++ };
    s.live.add(v.id);
    return v;
  };
  const take = (v, why) => {
    if (v === undefined || !s.live.has(v.id)) s.faults.push(`${why} of ${JSON.stringify(v)}`);
    else s.live.delete(v.id);
  };
  s.make = (children) => {
    for (const c of children) take(c, 'action');
    return s.leaf();
  };
  s.drop = (v) => take(v, 'destructor');
  s.throwOnInsert = false;
  s.inserted = () => {
    if (s.throwOnInsert) throw new Error('stop');
    return s.leaf();
  };
  return s;
}

// Feeds token names ('$' ends the input), each with a location whose offset
// is its index; returns the parser, the session and the last result.
function run(P, names, setup = (p) => p) {
  const p = setup(new P());
  const s = session();
  let result;
  names.forEach((name, i) => {
    const loc = { start: { offset: i, line: 1, column: i + 1 }, end: { offset: i, line: 1, column: i + 1 } };
    result = name === '$' ? p.parse(0, undefined, s, loc) : p.parse(P[name], s.leaf(), s, loc);
  });
  return { p, s, result };
}

// The input with the edits applied, as the records locate them.
function applyEdits(names, records) {
  const out = [];
  names.forEach((name, i) => {
    let deleted = false;
    for (const r of records) {
      if (r.location.start.offset !== i) continue;
      if (r.kind === 'insert') out.push(r.token);
      else deleted = true;
    }
    if (!deleted) out.push(name);
  });
  return out;
}

// Whether an edited window, fed after the prefix to a parser without
// repair, is a repair: no syntax error up to SHIFTS tokens after index
// `end` (the first token after the last edit), or the input accepted.
function isRepair(P, prefix, edited, end) {
  const upTo = Math.min(edited.length, end + SHIFTS);
  if (upTo < end + SHIFTS && edited[edited.length - 1] !== '$') return false;
  const { s } = run(P, [...prefix, ...edited.slice(0, upTo)], (p) => p.repair(false));
  return s.errors.length === 0 && !s.overflow && (upTo === end + SHIFTS || s.accepted);
}

// The cheapest cost (1 or 2) of a repair of the window, or Infinity.
function bruteForceCost(P, terminals, prefix, window) {
  // Each script: [edited window, index after its last edit].
  const oneEdit = (w, from) => {
    const out = [];
    for (let i = from; i < w.length; i++) {
      for (const t of terminals) out.push([[...w.slice(0, i), t, ...w.slice(i)], i + 1]);
      if (w[i] !== '$') out.push([[...w.slice(0, i), ...w.slice(i + 1)], i]);
    }
    return out;
  };
  const first = oneEdit(window, 0);
  if (first.some(([w, end]) => isRepair(P, prefix, w, end))) return 1;
  for (const [w1, end1] of first) {
    for (const [w2, end2] of oneEdit(w1, end1)) if (isRepair(P, prefix, w2, end2)) return 2;
  }
  return Infinity;
}

const GRAMMARS = [];
for (let seed = 1; seed <= 16; seed++) {
  const text = randomGrammar(seed);
  const P = build(instrumented(text), { allowFailure: true, flags: ['-q'] });
  const g = readGrammar(text);
  const terminals = Object.keys(P).filter((k) => typeof P[k] === 'number');
  const inputs = sequences(g, { count: 30, seed, maxLen: 10 }).map(({ tokens }) => [...tokens, '$']);
  GRAMMARS.push({ seed, P, terminals, inputs });
}

test('a repaired input is in the language, and every value is taken over once', () => {
  let replayed = 0;
  for (const { seed, P, inputs } of GRAMMARS) {
    for (const names of inputs) {
      const at = `seed ${seed}: ${names.join(' ')}`;
      // Repair as the grammar declares it, with the default bound.
      const { p, s, result } = run(P, names);
      assert.deepEqual(s.faults, [], at);
      const left = [...s.live];
      assert.deepEqual(left, result === undefined ? [] : [result.id], `${at}: values left over`);
      if (s.errors.some((n) => n <= 0)) continue;  // an error without a repair
      const repaired = applyEdits(names, p.repairs);
      const again = run(P, repaired, (q) => q.repair(false));
      assert.deepEqual(again.s.errors, [], `${at}: repaired as ${repaired.join(' ')}`);
      assert.ok(again.s.accepted && s.accepted, at);
      if (s.errors.length > 0) replayed++;
    }
  }
  assert.ok(replayed > 100, `only ${replayed} repaired inputs replayed`);
});

test('when user code throws during a repair, reset() destroys every value the parser held', { skip: SMALL && 'the small form has no tracing' }, () => {
  let thrown = 0;
  // The callback, an inserted token's value, or the tracer as the error is
  // held, as the repair is found, or as a deleted token goes.
  const throwers = [
    (p) => p.repair(true, { onrepair() { throw new Error('stop'); } }),
    (p, s) => {
      s.throwOnInsert = true;
    },
    ...['held for repair', 'Repair found', 'Repair deletes'].map((what) => (p) => {
      p.trace((line) => { if (line.includes(what)) throw new Error('stop'); });
    }),
  ];
  for (const { seed, P, inputs } of GRAMMARS) {
    for (const [k, names] of inputs.entries()) {
      const p = new P();
      const s = session();
      throwers[k % throwers.length](p, s);
      try {
        for (const name of names) p.parse(name === '$' ? 0 : P[name], name === '$' ? undefined : s.leaf(), s);
        continue;
      } catch (e) {
        assert.equal(e.message, 'stop');
        thrown++;
      }
      p.reset();
      assert.deepEqual(s.faults, [], `seed ${seed}: ${names.join(' ')}`);
      assert.deepEqual([...s.live], [], `seed ${seed}: ${names.join(' ')}: values left over`);
    }
  }
  assert.ok(thrown > 40, `only ${thrown} inputs threw`);
});

test('the first repair costs what a brute-force search finds', () => {
  let compared = 0;
  for (const { seed, P, terminals, inputs } of GRAMMARS) {
    for (const names of inputs) {
      // The token that raises the first error, on a parser without repair.
      let e = -1;
      for (let k = 1; k <= names.length && e < 0; k++) {
        if (run(P, names.slice(0, k), (q) => q.repair(false)).s.errors.length > 0) e = k - 1;
      }
      if (e < 0) continue;
      const window = names.slice(e, e + AHEAD);
      const brute = bruteForceCost(P, terminals, names.slice(0, e), window);
      const { s } = run(P, names, (q) => q.repair(true, { steps: 100000 }));
      const cost = s.errors[0] > 0 ? s.errors[0] : Infinity;
      const at = `seed ${seed}: ${names.join(' ')} (error at ${e})`;
      if (brute <= 2) assert.equal(cost, brute, at);
      else assert.ok(cost > 2, at);
      compared++;
    }
  }
  assert.ok(compared > 200, `only ${compared} errors compared`);
});

test('the search examines no more configurations than its bound', { skip: SMALL && 'the small form has no tracing' }, () => {
  for (const bound of [0, 5, 40]) {
    let searched = 0;
    for (const { P, inputs } of GRAMMARS.slice(0, 8)) {
      for (const names of inputs) {
        const lines = [];
        const { s } = run(P, names, (q) => {
          q.repair(true, { steps: bound });
          q.trace((line) => lines.push(line));
          return q;
        });
        for (const line of lines) {
          const m = /^Repair found in (\d+) steps$/.exec(line);
          if (m) {
            assert.ok(Number(m[1]) <= bound, `${m[1]} steps with a bound of ${bound}`);
            searched++;
          }
        }
        if (bound === 0) assert.ok(s.errors.every((n) => n === 0), 'no repair without steps');
      }
    }
    if (bound > 0) assert.ok(searched > 0, `no repair within ${bound} steps`);
  }
});
