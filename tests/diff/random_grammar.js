// Small random grammars in Vesk's format, for the differential test: a few
// terminals and nonterminals, short and empty right-hand sides, recursion
// of every kind. Such grammars are full of conflicts and of the corners of
// lookahead computation (nullable chains, merged states) that hand-written
// grammars rarely reach; both tools must count the same conflicts and settle
// them alike. Every nonterminal derives a string (its first rule uses only
// terminals and earlier nonterminals) and is reachable from the start
// symbol, which occurs on no right-hand side. No nonterminal derives itself
// (A =>+ A): an LR parser of such a grammar can reduce in a circle forever,
// Bison's as well as ours, so a grammar with a cycle is drawn again.
'use strict';
const { rng } = require('./sentences.js');
const { readGrammar, isCyclic } = require('./grammar.js');

function randomGrammar(seed) {
  for (let attempt = 0; ; attempt++) {
    const text = draw(seed * 7919 + 17 + attempt * 104729, seed);
    if (text) return text;
  }
}

// One draw; null when the grammar has a cycle.
function draw(rngSeed, seed) {
  const rand = rng(rngSeed);
  const between = (lo, hi) => lo + Math.floor(rand() * (hi - lo + 1));
  const nT = between(2, 6);
  const nN = between(2, 7);
  const T = Array.from({ length: nT }, (_, i) => 'T' + i);
  const N = Array.from({ length: nN }, (_, i) => 'n' + i);
  const rules = [];  // [lhs, rhs, first rule of its lhs]
  for (let k = 0; k < nN; k++) {
    const alts = between(1, 4);
    for (let a = 0; a < alts; a++) {
      const len = rand() < 0.15 ? 0 : between(1, 4);
      const rhs = [];
      for (let i = 0; i < len; i++) {
        // The first rule of a nonterminal refers only to earlier ones.
        const pool = a === 0 ? k : nN;
        if (pool > 0 && rand() < 0.45) rhs.push(N[Math.floor(rand() * pool)]);
        else rhs.push(T[Math.floor(rand() * nT)]);
      }
      rules.push([N[k], rhs, a === 0]);
    }
  }
  // Reachability: a nonterminal that no reachable rule names is added to a
  // rule of a reachable one.
  const reach = new Set([N[0]]);
  for (let changed = true; changed;) {
    changed = false;
    for (const [l, r] of rules) {
      if (!reach.has(l)) continue;
      for (const s of r) if (s[0] === 'n' && !reach.has(s)) { reach.add(s); changed = true; }
    }
    if (!changed) {
      const lost = N.find((n) => !reach.has(n));
      if (lost) {
        // Not into a first rule of an earlier nonterminal: that would break
        // the order that makes every nonterminal derive a string.
        const host = rules.filter(([l, , first]) => reach.has(l) && (!first || N.indexOf(lost) < N.indexOf(l)));
        if (host.length === 0) {
          rules.push([N[0], [lost, T[0]], false]);
        } else {
          const [, r] = host[Math.floor(rand() * host.length)];
          r.splice(Math.floor(rand() * (r.length + 1)), 0, lost);
        }
        changed = true;
      }
    }
  }
  const lines = [`// Random grammar ${seed}: ${nT} terminals, ${nN} nonterminals.`, 'start ::= n0.'];
  for (const [l, r] of rules) lines.push(`${l} ::=${r.map((x) => ' ' + x).join('')}.`);
  const text = lines.join('\n') + '\n';
  return isCyclic(readGrammar(text)) ? null : text;
}

module.exports = { randomGrammar };

if (require.main === module) process.stdout.write(randomGrammar(Number(process.argv[2] || 1)));
