#!/usr/bin/env node
// Grammars whose ambiguities need long or deep examples, each written in
// Vesk's format and in Bison's, and Bison's unifying counterexamples as the
// oracle for them (bison-oracle.js): every conflict Bison unifies must be
// "the grammar is ambiguous" in vesk -e too.
//
//   node bench/gen/explain-cases.js VESK [--bison-timeout S]
//
// Files go to bench/out/explain-cases/.
'use strict';
const fs = require('fs');
const path = require('path');
const { compare } = require('./bison-oracle.js');

const isToken = (s) => /^[A-Z]/.test(s);

// rules: [lhs, 'rhs words'] in file order; the first rule's lhs starts.
function write(dir, name, rules) {
  const vesk = rules.map(([l, r]) => `${l} ::= ${r}.`).join('\n') + '\n';
  const tokens = new Set();
  for (const [, r] of rules) for (const s of r.split(/\s+/).filter(Boolean)) if (isToken(s)) tokens.add(s);
  const byLhs = new Map();
  for (const [l, r] of rules) {
    if (!byLhs.has(l)) byLhs.set(l, []);
    byLhs.get(l).push(r.trim() === '' ? '%empty' : r);
  }
  let bison = `%token ${[...tokens].join(' ')}\n%%\n`;
  for (const [l, rs] of byLhs) bison += `${l}: ${rs.join(' | ')};\n`;
  fs.writeFileSync(path.join(dir, `${name}.y`), vesk);
  fs.writeFileSync(path.join(dir, `${name}.bison.y`), bison);
}

const range = (n) => [...Array(n).keys()];

const cases = {
  // Two unit-rule chains 30 deep that end in the same token.
  chains: [['s', 'a0'], ['s', 'b0'], ...range(29).flatMap((i) => [[`a${i}`, `a${i + 1}`], [`b${i}`, `b${i + 1}`]]),
    ['a29', 'X'], ['b29', 'X']],
  // Optional parts in a row: any two of them may take the X.
  nullable: [['s', 'K o0 o1 o2 o3 o4 o5 E'], ...range(6).flatMap((i) => [[`o${i}`, 'X'], [`o${i}`, '']])],
  // A list whose items are one or two X.
  lists: [['s', 'L list R'], ['list', 'list item'], ['list', 'item'], ['item', 'X'], ['item', 'X X']],
  // A keyword that is also a name.
  keywords: [['s', 'stmts'], ['stmts', 'stmts stmt SEMI'], ['stmts', ''], ['stmt', 'KW name'], ['stmt', 'name name'],
    ['stmt', 'name EQ name'], ['name', 'ID'], ['name', 'KW']],
  // Adjacent strings concatenate, and a string is also an alias.
  strings: [['s', 'SELECT K2 x FROM ID'], ['x', 'lit'], ['x', 'lit alias'], ['lit', 'STR'], ['lit', 'lit STR'],
    ['alias', 'STR']],
  // The dangling else 12 wrappers down.
  deep: [['s', 'w0'], ...range(11).map((i) => [`w${i}`, `L w${i + 1} R`]), ['w11', 'stmt'],
    ['stmt', 'IF c THEN stmt'], ['stmt', 'IF c THEN stmt ELSE stmt'], ['stmt', 'OTHER'], ['c', 'ID']],
  // A climb through a left-recursive item.
  leftrec: [['s', 'n1 n1'], ['n1', 'D D'], ['n1', 'n1 D']],
  // A class holding the next token.
  classes: [['s', 'a C'], ['s', 'b cd'], ['cd', 'C'], ['cd', 'D'], ['a', 'X'], ['b', 'X']],
};

function main(argv) {
  const vesk = path.resolve(argv[0] || 'build/vesk');
  const i = argv.indexOf('--bison-timeout');
  const timeout = i >= 0 ? Number(argv[i + 1]) : 120;
  const dir = path.resolve(__dirname, '..', 'out', 'explain-cases');
  fs.mkdirSync(dir, { recursive: true });
  let missedAll = 0;
  for (const [name, rules] of Object.entries(cases)) {
    write(dir, name, rules);
    const r = compare(vesk, path.join(dir, `${name}.y`), path.join(dir, `${name}.bison.y`), timeout);
    if (r.error) {
      console.log(`${name}: ${r.error}`);
      continue;
    }
    missedAll += r.missed.length;
    console.log(`${name}: Bison unifies ${r.bisonUnifies}, Vesk finds ${r.veskAmbiguous} ambiguous; ` +
      `${r.missed.length} missed${r.limits ? `; Bison hit its time limit ${r.limits} times` : ''}`);
    for (const m of r.missed) console.log(`  missed: ${m.key}: ${m.head}`);
  }
  console.log(`${missedAll} conflicts Bison unifies that Vesk does not`);
}

main(process.argv.slice(2));
