// expected() against the parser itself, on small random grammars full of
// conflicts, default reductions and empty rules: after every prefix that
// raised no syntax error, a terminal is listed exactly when a fresh parser
// fed the prefix and then that terminal raises none.  Inside %syntax_error
// the offending token is never listed.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { build } = require('./helpers');
const { randomGrammar } = require('../diff/random_grammar');
const { readGrammar } = require('../diff/grammar');
const { sequences } = require('../diff/sentences');

const HOOKS = `
%syntax_error {
  this.yyextra.errors++;
  if (this.expected().includes(this.tokenName(yymajor))) this.yyextra.listedOffender++;
}
%stack_size 1000
%stack_overflow { this.yyextra.overflows = true; }
`;

// Feeds the token names; returns the session (errors counted).
function run(P, names) {
  const s = { errors: 0, listedOffender: 0 };
  const p = new P();
  for (const name of names) p.parse(name === '$' ? 0 : P[name], name, s);
  return { p, s };
}

test('expected() agrees with feeding each terminal, on random grammars and prefixes', () => {
  let checked = 0;
  for (let seed = 1; seed <= 40; seed++) {
    const text = randomGrammar(seed);
    const P = build(text + HOOKS, { allowFailure: true, flags: ['-q'] });
    const terminals = ['$', ...Object.keys(P).filter((k) => typeof P[k] === 'number')];
    const g = readGrammar(text);
    for (const { tokens } of sequences(g, { count: 25, seed, maxLen: 24 })) {
      for (let k = 0; k <= tokens.length; k++) {
        const prefix = tokens.slice(0, k);
        const { p, s } = run(P, prefix);
        if (s.errors > 0) break;
        const listed = new Set(p.expected());
        for (const t of terminals) {
          const after = run(P, [...prefix, t]);
          assert.equal(after.s.listedOffender, 0, `seed ${seed}: "${prefix.join(' ')}" then ${t}`);
          assert.equal(listed.has(t), after.s.errors === 0, `seed ${seed}: "${prefix.join(' ')}" then ${t}`);
          checked++;
        }
      }
    }
  }
  assert.ok(checked > 10000, `only ${checked} checks`);
});
