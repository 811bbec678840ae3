// Every value that enters a generated parser (a token's value, a value an
// action builds) is destroyed exactly once, taken over by an action, or
// returned: never two of these, never none.  Three reproducers, then a
// property over random grammars with destructors on every symbol, random
// labels, actions and %syntax_error throwing at random and reset() at
// random, with and without -c.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { build } = require('./helpers');
const { randomGrammar } = require('../diff/random_grammar');
const { readGrammar } = require('../diff/grammar');
const { sequences, rng } = require('../diff/sentences');

// The fate of each value: what happened to it, in order.
class Book {
  constructor(rand = () => 1, throwRate = 0) {
    this.fates = new Map();
    this.next = 0;
    this.rand = rand;
    this.throwRate = throwRate;
  }
  value(what) {
    const v = { id: this.next++, what };
    this.fates.set(v, []);
    return v;
  }
  mark(v, fate) {
    if (v === undefined) return;  // the value of an empty rule without code
    if (!this.fates.has(v)) throw new Error(`not a value of the book: ${JSON.stringify(v)}`);
    this.fates.get(v).push(fate);
  }
  drop(v) { this.mark(v, 'destroyed'); }
  // An action: throws at random before taking anything over.
  act() { if (this.rand() < this.throwRate) throw new Error('thrown by an action'); }
  make(children) {
    for (const c of children) this.mark(c, 'taken');
    return this.value('made');
  }
  take(children) { for (const c of children) this.mark(c, 'taken'); }
  // The values whose fate is not exactly one thing.
  problems(result) {
    if (result !== undefined) this.mark(result, 'returned');
    const out = [];
    for (const [v, f] of this.fates) if (f.length !== 1) out.push(`${v.what} ${v.id}: ${f.join(', ') || 'lost'}`);
    return out;
  }
}

const HOOKS = `
%token_destructor { this.yyextra.drop($$); }
%default_destructor { this.yyextra.drop($$); }
`;

test('reproducers: destroyed twice, destroyed and returned, never destroyed', () => {
  const cases = [
    // An unlabelled first symbol was destroyed before the action; the action
    // throws and reset() destroyed it again (and gave the left-hand value to
    // the token destructor).
    [`s(S) ::= e(E) END. { S = E; }
e(A) ::= MINUS e(B). { if (B.what === 'boom') throw new Error('boom'); A = this.yyextra.make([B]); }
e(A) ::= NUM(N). { A = N; }`, 'MINUS NUM=boom END', 'boom'],
    // A value passed on by rules without labels was destroyed and still
    // returned (with -c, destroyed twice).
    [`s(S) ::= u(U) END. { S = U; }
u ::= l.
l(A) ::= X(T) l(B). { A = this.yyextra.make([T, B]); }
l(A) ::= . { A = this.yyextra.make([]); }`, 'X X END', null],
    // %syntax_error throws: the offending token was never destroyed.
    [`%syntax_error { throw new SyntaxError('unexpected ' + this.tokenName(yymajor)); }
s(S) ::= NUM(N) END. { S = N; }`, 'NUM NUM', 'unexpected NUM'],
  ];
  for (const [grammar, input, thrown] of cases) {
    for (const flags of [[], ['-c']]) {
      const P = build(HOOKS + grammar, { flags });
      const book = new Book();
      const p = new P();
      let result;
      let error = null;
      try {
        for (const w of input.split(' ')) {
          const [name, what] = w.split('=');
          p.parse(P[name], book.value(what || name), book);
        }
        result = p.parse(0, undefined, book);
      } catch (e) {
        error = e;
        p.reset();
      }
      assert.equal(error && error.message, thrown, `${flags} ${grammar}`);
      assert.deepEqual(book.problems(result), [], `${flags} ${grammar}`);
    }
  }
});

// Labels and actions for a random grammar's rules: a left-hand label takes
// every labelled right-hand value into a new value; without one the first
// value is passed on and the other labelled ones are taken over; some rules
// without labels have no code at all.
function labelled(text, rand) {
  // Some random tables reduce empty rules without end: an overflow.
  const out = [HOOKS, '%syntax_error { this.yyextra.act(); }', '%stack_size 0', '%stack_overflow {}'];
  let label = 0;
  for (const line of text.split('\n')) {
    const m = /^(\w+) ::=(.*)\.$/.exec(line);
    if (!m) continue;
    const [lhs, rhs] = [m[1], m[2].trim().split(/\s+/).filter(Boolean)];
    const lhsLabel = lhs !== 'start' && rand() < 0.6 ? `L${label++}` : null;
    const labels = rhs.map(() => (rand() < 0.5 ? `R${label++}` : null));
    const body = rhs.map((s, i) => (labels[i] ? `${s}(${labels[i]})` : s)).join(' ');
    const used = labels.filter(Boolean);
    let code = '';
    if (lhsLabel) {
      code = ` { this.yyextra.act(); ${lhsLabel} = this.yyextra.make([${used.join(', ')}]); }`;
    } else if (used.length > 0 || rand() < 0.5) {
      // The first value, labelled or not, is passed on: it is only looked at.
      const look = labels[0] ? `void ${labels[0]}; ` : '';
      code = ` { this.yyextra.act(); ${look}this.yyextra.take([${labels.slice(1).filter(Boolean).join(', ')}]); }`;
    }
    out.push(`${lhsLabel ? `${lhs}(${lhsLabel})` : lhs} ::= ${body}.${code}`);
  }
  return out.join('\n') + '\n';
}

test('property: on random grammars every value is destroyed once, taken over or returned', () => {
  let inputs = 0;
  let thrown = 0;
  for (let seed = 1; seed <= 30; seed++) {
    const rand = rng(seed * 31 + 7);
    const text = randomGrammar(seed);
    const g = readGrammar(text);
    const grammar = labelled(text, rand);
    for (const flags of [['-q'], ['-q', '-c']]) {
      const P = build(grammar, { flags, allowFailure: true });
      const p = new P();
      for (const { tokens } of sequences(g, { count: 40, seed, maxLen: 30 })) {
        const book = new Book(rand, 0.08);
        const stopAt = rand() < 0.15 ? Math.floor(rand() * (tokens.length + 1)) : -1;
        let result;
        try {
          for (let i = 0; i < tokens.length && i !== stopAt; i++) p.parse(P[tokens[i]], book.value(tokens[i]), book);
          if (stopAt < 0) result = p.parse(0, undefined, book);
          else p.reset();
        } catch (e) {
          if (e.message !== 'thrown by an action') throw e;
          thrown++;
          p.reset();
        }
        inputs++;
        assert.deepEqual(book.problems(result), [], `seed ${seed} ${flags.join(' ')}: ${tokens.join(' ')}\n${grammar}`);
      }
    }
  }
  assert.ok(inputs > 2000 && thrown > 100, `${inputs} inputs, ${thrown} exceptions`);
});
