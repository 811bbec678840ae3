// Action code read as JavaScript: a code block ends at its own closing brace
// whatever its template literals, regular expressions, strings and comments
// hold, and labels are replaced in code only.  The oracle of the property
// test is Node itself: each random expression is evaluated as written.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { build, feed, generate, nodeCheck } = require('./helpers');

test('reproducers: literals that held a quote or a label', () => {
  const cases = [
    // A template literal with an apostrophe swallowed the next rule.
    [`%name G4
start(S) ::= x(X) y(Y). { S = X + Y; }
x(X) ::= A. { X = \`it's x\`; }
y(Y) ::= B. { Y = \`that's y\`; }`, 'A B', "it's xthat's y"],
    // A regular expression holding a quote ran to the end of the file.
    [`s(S) ::= T(T). { S = T.replace(/'/g, ''); }`, "T='a'b'", 'ab'],
    // A label's name inside a string is text.
    [`t(T) ::= NUM(N). { T = 'T' + N; }`, 'NUM=1', 'T1'],
    [`t(T) ::= NUM(N). { T = "N" + \`T\${N}N\` /* T */; } // N`, 'NUM=1', 'NT1N'],
    // Braces inside a template's text and in a substitution's code.
    [`t(T) ::= NUM(N). { T = \`{\${ {v: N}.v }}}\`; }`, 'NUM=2', '{2}}'],
    // A regular expression after a statement's head, and a division after a call.
    [`t(T) ::= NUM(N). { if (N) /}'/.test(''); T = String(N) / 2 / 1; }`, 'NUM=8', 4],
  ];
  for (const [grammar, input, want] of cases) {
    const P = build(grammar);
    assert.equal(feed(new P(), input), want, grammar);
  }
});

// xorshift32: the same cases on every run.
function random(seed) {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}

// Random string-valued expressions made of the pieces that decide where
// code ends: literals and comments whose text holds braces, quotes,
// slashes and the labels' names, regular expressions where an expression
// starts, divisions after values, object literals and blocks.  N (the
// token's label) appears as code only where the expression means it.
function expressions(r) {
  const pick = (xs) => xs[Math.floor(r() * xs.length)];
  const noise = () => {
    let s = '';
    for (let n = Math.floor(r() * 6); n > 0; n--) s += pick(['}', '{', "'", '"', '`', '/', '*', 'N', 'A', ' ', '\\', '$', '//', '/*', '*/']);
    return s;
  };
  const quoted = (q) => q + [...noise()].map((c) => (c === q || c === '\\' ? '\\' + c : c)).join('') + q;
  const comment = () => {
    const t = noise().replace(/\*\//g, '* /');
    return r() < 0.5 ? `/*${t}*/` : `//${t.replace(/\n/g, ' ')}\n`;
  };
  const regex = () => {
    for (;;) {
      let body = '';
      for (let n = 1 + Math.floor(r() * 4); n > 0; n--) {
        body += pick(["'", '"', '`', '}', 'N', 'A', '\\/', '[/}]', "[']", '\\\\', 'x*', '\\}']);
      }
      try { new RegExp(body); return `/${body}/g`; } catch (e) { /* another */ }
    }
  };
  const expr = (depth) => {
    const forms = depth > 3 ? [0, 1, 2] : [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15];
    switch (pick(forms)) {
      case 0: return quoted("'");
      case 1: return quoted('"');
      case 2: return `(${regex()}).source`;
      case 3: {
        let t = '`';
        for (let n = Math.floor(r() * 3); n >= 0; n--) {
          t += [...noise()].map((c) => (c === '`' || c === '\\' || c === '$' ? '\\' + c : c)).join('');
          if (n > 0) t += '${' + expr(depth + 1) + '}';
        }
        return t + '`';
      }
      case 4: return `String(12 / 4 / ${1 + Math.floor(r() * 3)})`;
      case 5: return `(${expr(depth + 1)}).length / 2`;
      case 6: return `[${expr(depth + 1)}][0]`;
      case 7: return `({k: ${expr(depth + 1)}}).k`;
      case 8: return `((v) => { return v; })(${expr(depth + 1)})`;
      case 9: return `(() => { if (1) ${regex()}.test(''); return ${expr(depth + 1)}; })()`;
      case 10: return `${expr(depth + 1)} + ${comment()}${expr(depth + 1)}`;
      case 11: return `\`\${ {k: ${expr(depth + 1)}}.k }\``;
      case 12: return 'String(N)';
      case 13: return `String({} / 4) + ${expr(depth + 1)}`;
      case 14: return `(() => { {} ${regex()}.test(''); return ${expr(depth + 1)}; })()`;
      default: return `(typeof ${expr(depth + 1)})`;
    }
  };
  return () => expr(0);
}

test('property: random code blocks are bracketed as Node reads them', () => {
  const r = random(20270103);
  const next = expressions(r);
  for (let round = 0; round < 12; round++) {
    const exprs = [];
    let grammar = 's(S) ::= item(I). { S = I; }\n';
    for (let i = 0; i < 25; i++) {
      const e = next();
      const want = new Function('N', `return ${e};`)(`v${i}`);
      exprs.push(want);
      grammar += `item(A) ::= T${i}(N). { const v = ${e}; A = [N, v]; }\n`;
    }
    const g = generate(grammar, { tag: 'code', allowFailure: true });
    assert.equal(g.status, 0, `${g.stderr}\n${grammar}`);
    assert.ok(nodeCheck(g.js).ok, grammar);
    const P = require(g.js);
    for (let i = 0; i < exprs.length; i++) {
      const p = new P();
      p.parse(P[`T${i}`], `v${i}`);
      assert.deepEqual(p.parse(0), [`v${i}`, exprs[i]], `rule ${i} of\n${grammar}`);
    }
  }
});
