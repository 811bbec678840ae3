// Token names and the parser's name cannot break the parser: a token code is
// stored on the parser and its constructor under the token's prefixed name,
// and the CommonJS exports hold the constructor under the parser's name, so
// vesk refuses every token whose prefixed name is a member of a built parser
// and every %name that is a member of its constructor.  The members are read
// from a real parser and compared with the generator's lists both ways, so
// the lists can neither fall behind the template nor keep stale names.
'use strict';

const fs = require('fs');
const path = require('path');
const test = require('node:test');
const assert = require('node:assert/strict');
const { build, generate, SOURCE_DIR } = require('./helpers');

// A grammar that uses every part of the template: the error symbol,
// destructors, a wildcard, a fallback, the built-in lexer and all the code
// declarations.
const FULL = `
%name Calc
%lexer {
  skip "[ ]+"
  ID "[a-z]+"
  SEMI ';'
}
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
// Each of the parser (`of: 'parser'`) or of the constructor alone.
function memberNames(P, of = 'both') {
  const names = new Set();
  const chains = of === 'parser' ? [new P()] : of === 'constructor' ? [P] : [new P(), P];
  for (const start of chains) {
    for (let o = start; o !== null; o = Object.getPrototypeOf(o)) {
      for (const n of Object.getOwnPropertyNames(o)) names.add(n);
    }
  }
  for (const t of FULL_TOKENS) names.delete(t);
  return [...names];
}

// A list of quoted names in codegen/js_names.cc.
function generatorList(name) {
  const source = fs.readFileSync(path.join(SOURCE_DIR, 'codegen', 'js_names.cc'), 'utf8');
  const body = source.match(new RegExp(`const char\\* const ${name}\\[\\] = \\{([^}]*)\\}`));
  assert.ok(body, `${name} in codegen/js_names.cc`);
  return [...body[1].replace(/\/\/.*/g, '').matchAll(/"([^"]*)"/g)].map((m) => m[1]);
}

test('the generator lists exactly the members of a built parser', () => {
  const P = build(FULL);
  const own = generatorList('kParserOwnMembers');
  const ctor = generatorList('kConstructorMembers');
  // Everything either list names is a member of the parser or of its
  // constructor, and every member is listed (the export alias aside).
  const members = memberNames(P).filter((n) => n !== 'Calc');
  assert.deepEqual([...new Set([...own, ...ctor])].sort(), members.sort());
  // The constructor's list is the constructor's members, less the aliased name.
  assert.deepEqual([...ctor].sort(), memberNames(P, 'constructor').filter((n) => n !== 'Calc').sort());
});

test('a %name is refused with its reason, and $ and _ name working parsers', () => {
  const reasons = {
    member: 'the exports hold the parser under its name, and the constructor has a member of that name already',
    type: 'it is a TypeScript type, so the declarations (-t) could not declare it',
    browser: 'a browser keeps a global of that name that a script cannot replace, so the parser ' +
      'file loaded as a script would not define it',
    used: 'it is not a JavaScript variable name, or the parser file uses it itself',
  };
  const cases = {
    member: ['tokenName', 'constructor', 'prototype', 'caller', 'name', 'length', 'call', 'toString'],
    type: ['any', 'number', 'string', 'unknown', 'never', 'object', 'symbol', 'bigint', 'boolean'],
    browser: ['status', 'NaN', 'Infinity', 'top', 'window', 'document', 'history', 'location', 'closed'],
    used: ['arguments', 'undefined', 'yyParse', '9lives'],
  };
  for (const [kind, names] of Object.entries(cases)) {
    for (const name of names) {
      const g = generate(`%name ${name}\nprog ::= A.\n`, { allowFailure: true });
      assert.equal(g.status, 1, name);
      assert.match(g.stderr, new RegExp(`^gram\\.y:\\d+: The %name "${name}" cannot name the parser: ` +
        `${reasons[kind].replace(/[()]/g, '\\$&')}\\.\n`), name);
    }
  }
  // Every member of a built constructor is refused as a name, whatever the
  // reason: an oracle beside the list.
  for (const name of memberNames(build(FULL), 'constructor').filter((n) => n !== 'Calc')) {
    const g = generate(`%name ${name}\nprog ::= A.\n`, { allowFailure: true });
    assert.equal(g.status, 1, name);
  }
  // The reader takes a %name that does not begin with a letter as a string.
  for (const name of ['$', '_']) {
    const P = build(`%name "${name}"\nprog(P) ::= A(X). { P = X; }\n`);
    assert.equal(P[name], P, `the exports hold the parser as ${name}`);
    const p = new P();
    p.parse(P.A, 'a');
    assert.equal(p.parse(0), 'a');
  }
});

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
