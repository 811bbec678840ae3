#!/usr/bin/env node
// Synthetic grammars for benchmarks and differential tests: writes one
// grammar, the same rules in Vesk's format (NAME.y) and in Bison's
// (NAME.bison.y), from a size, a number of terminals and a seed.
//
//   node bench/gen/synth.js --rules N --terminals T [--seed S] [--out PATH]
//
// PATH defaults to ./synth-N-T-S; the two files are PATH.y and PATH.bison.y.
// The same arguments always give the same files. Used as a module,
// generate({rules, terminals, seed}) returns {vesk, bison, stats}.
//
// Shape. The grammar looks like a large programming language: the start
// symbol holds a list of items; items are "constructs" whose alternatives each
// begin with their own keyword and go on with keywords, delimiters and
// references to further constructs, lists (left-recursive, with or without a
// separator, some of them empty), optional parts (empty rules) and expression
// blocks (ambiguous binary rules settled by %left/%right levels, a prefix
// minus with a precedence mark, parentheses). Terminal names are upper case,
// nonterminal names lower case, so both tools read the same symbols. Every
// construct's first alternative holds terminals only, so every nonterminal
// derives a string, and every nonterminal is made when it is first referred
// to, so every one is reachable. Most of the grammar is deterministic; the
// random overlap of keywords gives a few conflicts on purpose, which both
// tools must count alike.
'use strict';

const fs = require('fs');
const path = require('path');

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

function generate({ rules = 3000, terminals = 500, seed = 1 } = {}) {
  const rand = rng(seed);
  const pick = (arr) => arr[Math.floor(rand() * arr.length)];
  const chance = (p) => rand() < p;
  const between = (lo, hi) => lo + Math.floor(rand() * (hi - lo + 1));

  // Terminals: a few fixed ones, operators with precedence levels, and the
  // keyword pool that fills the rest.
  const fixed = ['ID', 'NUM', 'LP', 'RP', 'SEMI', 'COMMA', 'MINUS'];
  const nOps = Math.max(4, Math.min(24, Math.floor(terminals / 20)));
  const ops = [];
  for (let i = 0; i < nOps; i++) ops.push('OP' + i);
  const nKw = Math.max(8, terminals - fixed.length - ops.length);
  const kws = [];
  for (let i = 0; i < nKw; i++) kws.push('K' + i);

  // Precedence levels: operators two by two, alternating associativity; the
  // prefix minus binds tightest.
  const levels = [];
  for (let i = 0; i < ops.length; i += 2) {
    levels.push({ assoc: levels.length % 3 === 2 ? 'right' : 'left', syms: ops.slice(i, i + 2) });
  }
  levels.push({ assoc: 'right', syms: ['UMINUS'] });

  const out = []; // [lhs, [rhs...], precMark|null]
  const defined = new Set();
  const queue = [];
  let counter = 0;
  const budgetLeft = () => out.length < rules;
  const kinds = ['construct', 'construct', 'construct', 'list', 'opt', 'expr'];

  function fresh(kind) {
    const name = { construct: 'c', list: 'l', opt: 'o', expr: 'e' }[kind] + counter++;
    queue.push({ name, kind });
    return name;
  }
  const existing = { construct: [], list: [], opt: [], expr: [] };

  // A reference to a nonterminal: a new one while the budget lasts, later an
  // existing one of the same kind.
  function ref() {
    const kind = pick(kinds);
    if (budgetLeft() && (existing[kind].length === 0 || chance(0.7))) {
      const n = fresh(kind);
      existing[kind].push(n);
      return n;
    }
    if (existing[kind].length) return pick(existing[kind]);
    const n = fresh(kind);
    existing[kind].push(n);
    return n;
  }

  function sample(pool, k) {
    const res = new Set();
    while (res.size < k) res.add(pick(pool));
    return [...res];
  }

  function defineConstruct(name) {
    const nAlt = budgetLeft() ? between(1, 6) : 1;
    const leads = sample(kws, nAlt);
    leads.forEach((kw, a) => {
      const rhs = [kw];
      const len = between(0, 4);
      for (let i = 0; i < len; i++) {
        if (a > 0 && chance(0.5)) {
          rhs.push(ref());
          if (chance(0.75)) rhs.push(pick(kws));
        } else {
          rhs.push(pick(chance(0.8) ? kws : fixed.slice(0, 6)));
        }
      }
      out.push([name, rhs, null]);
    });
  }

  function defineList(name) {
    const item = budgetLeft() ? ref() : pick(existing.construct.length ? existing.construct : [null]) || ref();
    let form = between(0, 2);
    // "l ::= l x." with x able to derive nothing lets a parser reduce by it
    // for ever (the generator refuses such a grammar): an optional part or a
    // list, which may be empty, gets a separator instead.
    if (form === 1 && item && /^[ol]/.test(item)) form = 0;
    if (form === 0) {
      out.push([name, [name, 'COMMA', item], null]);
      out.push([name, [item], null]);
    } else if (form === 1) {
      out.push([name, [name, item], null]);
      out.push([name, [item], null]);
    } else {
      out.push([name, [name, item, 'SEMI'], null]);
      out.push([name, [], null]);
    }
  }

  function defineOpt(name) {
    out.push([name, [], null]);
    const rhs = [pick(kws)];
    if (budgetLeft() && chance(0.6)) rhs.push(ref());
    out.push([name, rhs, null]);
  }

  function defineExpr(name) {
    const atom = name + 'a';
    const nOp = between(2, Math.min(8, ops.length));
    for (const op of sample(ops, nOp)) out.push([name, [name, op, name], null]);
    out.push([name, ['MINUS', name], 'UMINUS']);
    out.push([name, [atom], null]);
    out.push([atom, ['ID'], null]);
    out.push([atom, ['NUM'], null]);
    out.push([atom, ['LP', name, 'RP'], null]);
    if (budgetLeft() && chance(0.5)) out.push([atom, [pick(kws), ref(), pick(kws)], null]);
  }

  // The top: start ::= items. items ::= items item | item. item ::= ...
  out.push(['start', ['items'], null]);
  out.push(['items', ['items', 'item'], null]);
  out.push(['items', ['item'], null]);
  const nItems = Math.max(2, Math.min(40, Math.floor(rules / 80)));
  for (let i = 0; i < nItems; i++) {
    const c = fresh('construct');
    existing.construct.push(c);
    out.push(['item', [c], null]);
  }
  while (queue.length) {
    const { name, kind } = queue.shift();
    if (defined.has(name)) continue;
    defined.add(name);
    ({ construct: defineConstruct, list: defineList, opt: defineOpt, expr: defineExpr })[kind](name);
  }

  // Every terminal both files know of, in order of first use.
  const termSeen = new Set();
  for (const [, rhs] of out) for (const s of rhs) if (/^[A-Z]/.test(s)) termSeen.add(s);
  const precTerms = new Set(levels.flatMap((l) => l.syms));
  const allTerms = [...termSeen].filter((t) => !precTerms.has(t));

  const header = `generated by bench/gen/synth.js --rules ${rules} --terminals ${terminals} --seed ${seed}`;
  const v = [`// ${header}`];
  for (const l of levels) v.push(`%${l.assoc} ${l.syms.join(' ')}.`);
  for (const [lhs, rhs, mark] of out) {
    v.push(`${lhs} ::=${rhs.map((s) => ' ' + s).join('')}.${mark ? ` [${mark}]` : ''}`);
  }

  const b = [`/* ${header} */`];
  for (let i = 0; i < allTerms.length; i += 12) b.push('%token ' + allTerms.slice(i, i + 12).join(' '));
  for (const l of levels) b.push(`%${l.assoc} ${l.syms.join(' ')}`);
  b.push('%start start', '%%');
  for (const [lhs, rhs, mark] of out) {
    // An empty body is written as a comment: byacc does not know %empty.
    const body = (rhs.length ? rhs.join(' ') : '/* empty */') + (mark ? ` %prec ${mark}` : '');
    b.push(`${lhs} : ${body} ;`);
  }
  b.push('%%');

  return {
    vesk: v.join('\n') + '\n',
    bison: b.join('\n') + '\n',
    stats: { rules: out.length, terminals: termSeen.size + 1, nonterminals: defined.size + 3 },
  };
}

function main(argv) {
  const opt = { rules: 3000, terminals: 500, seed: 1, out: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const val = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--rules') opt.rules = parseInt(val(), 10);
    else if (a === '--terminals') opt.terminals = parseInt(val(), 10);
    else if (a === '--seed') opt.seed = parseInt(val(), 10);
    else if (a === '--out') opt.out = val();
    else throw new Error(`unknown argument ${a}`);
  }
  if (!(opt.rules > 0) || !(opt.terminals > 0) || !Number.isFinite(opt.seed)) {
    throw new Error('--rules, --terminals and --seed take positive integers');
  }
  const base = opt.out || `synth-${opt.rules}-${opt.terminals}-${opt.seed}`;
  const g = generate(opt);
  fs.mkdirSync(path.dirname(path.resolve(base)), { recursive: true });
  fs.writeFileSync(base + '.y', g.vesk);
  fs.writeFileSync(base + '.bison.y', g.bison);
  process.stdout.write(`${base}.y ${base}.bison.y: ${g.stats.rules} rules, ${g.stats.terminals} terminals\n`);
}

module.exports = { generate };

if (require.main === module) {
  try {
    main(process.argv.slice(2));
  } catch (e) {
    process.stderr.write(`synth.js: ${e.message}\n`);
    process.exit(2);
  }
}
