// Token names cannot break the parser: a token code is stored on the parser
// and its constructor under the token's prefixed name, so vesk refuses every
// token whose prefixed name is a member of a built parser.  The members are
// read from a real parser, so the generator's list cannot fall behind the
// template.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { build, generate } = require('./helpers');

// A grammar that uses every part of the template: the error symbol,
// destructors, a wildcard, a fallback and all the code declarations.
const FULL = `
%name Calc
%include { const yyUnused = 0; }
%syntax_error { }
%parse_accept { }
%parse_failure { }
%stack_overflow { }
%token_destructor { }
%default_destructor { }
%fallback ID KW.
%wildcard ANY.
prog ::= items.
items ::= .
items ::= items item.
item ::= ID SEMI.
item ::= KW ANY SEMI.
item ::= error SEMI.
`;
const FULL_TOKENS = ['ID', 'KW', 'ANY', 'SEMI'];

// Every name a token code could replace: the parser's own fields, the
// members of its prototype chain and those of the constructor and its chain.
function memberNames(P) {
  const names = new Set();
  const p = new P();
  for (let o = p; o !== null; o = Object.getPrototypeOf(o)) {
    for (const n of Object.getOwnPropertyNames(o)) names.add(n);
  }
  for (let o = P; o !== null; o = Object.getPrototypeOf(o)) {
    for (const n of Object.getOwnPropertyNames(o)) names.add(n);
  }
  for (const t of FULL_TOKENS) names.delete(t);
  return [...names];
}

test('every member of the parser that a token name could equal is refused', () => {
  const members = memberNames(build(FULL));
  // A token name begins with an upper-case letter, so a member can be hit
  // exactly when it has one: the prefix is the text before it.
  const byPrefix = new Map();
  for (const m of members) {
    const at = m.search(/[A-Z]/);
    if (at < 0) continue;
    const prefix = m.slice(0, at);
    if (!byPrefix.has(prefix)) byPrefix.set(prefix, []);
    byPrefix.get(prefix).push(m.slice(at));
  }
  for (const want of ['yy', 'token', 'has', 'to', '']) assert.ok(byPrefix.has(want), want);
  assert.ok(byPrefix.get('').includes('Calc'), 'the export alias of the constructor');
  for (const [prefix, tokens] of byPrefix) {
    const decl = prefix ? `%token_prefix "${prefix}"\n` : '';
    const g = generate(`%name Calc\n${decl}prog ::= ${tokens.join(' ')}.\n`, { allowFailure: true });
    assert.equal(g.status, 1, `prefix "${prefix}"`);
    const refused = [...g.stderr.matchAll(/The token "(\w+)" cannot be used: its code would be stored as "(\w+)"/g)];
    assert.deepEqual(refused.map((m) => m[1]).sort(), [...tokens].sort(), `prefix "${prefix}":\n${g.stderr}`);
    for (const m of refused) assert.equal(m[2], prefix + m[1]);
  }
});

test('a refused token is named in a located message; near misses are accepted', () => {
  const bad = generate('%token_prefix yy\nprog ::= Pop NUM.\n', { allowFailure: true });
  assert.equal(bad.status, 1);
  // At the line that first names the token.
  assert.equal(bad.stderr, 'gram.y:2: The token "Pop" cannot be used: its code would be stored as ' +
    '"yyPop", a member that the parser uses itself.\n');
  // Names that differ from a member only in case or by a letter are fine,
  // and the parser works.
  const P = build('%token_prefix yy\nprog(A) ::= POP Pops(B). { A = B; }\n');
  const p = new P();
  p.parse(P.yyPOP);
  p.parse(P.yyPops, 7);
  assert.equal(p.parse(0), 7);
  p.reset();
});
