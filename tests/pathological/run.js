#!/usr/bin/env node
// Pathological but valid grammars: each case writes a large or deep grammar,
// runs the generator on it within a memory limit, checks the exit status and
// what it printed, and runs the generated parser in Node on a sentence of the
// grammar and on a broken one.
//
//   node tests/pathological/run.js PATH/TO/vesk [CASE...]
//   node tests/pathological/run.js --list
//
// Time is never measured: a blow-up shows as the ctest timeout, and memory
// as the limit (not applied to a sanitizer build, whose shadow memory
// defeats an address-space limit).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { HOOKS } = require('../diff/vesk_harness.js');

const MEMORY_LIMIT_KB = 2 * 1024 * 1024;

const range = (n, f) => Array.from({ length: n }, (_, i) => f(i));

// Every case: grammar text, the sentence to accept, the sentence to reject,
// the expected status and standard error of the run (default 0 and empty).
const CASES = {
  // The longest right-hand side the reader accepts, with a label on every
  // symbol and code that uses them all.
  rhs_1000: () => ({
    grammar: 's ::= r(R). { this.value = R; }\n' +
      `r(A) ::= ${range(1000, (i) => `T${i % 10}(X${i})`).join(' ')}. { A = [${range(1000, (i) => `X${i}`).join(', ')}]; }\n`,
    accept: range(1000, (i) => `T${i % 10}`),
    reject: range(999, (i) => `T${i % 10}`),
  }),
  // One symbol more is an error that names the 1001st symbol.
  rhs_1001: () => ({
    grammar: `s ::= ${range(1001, (i) => `T${i % 10}`).join(' ')}.\n`,
    status: 1,
    stderr: 'g.y:1: Too many symbols on RHS of rule beginning at "T0".\n',
  }),
  // 10,000 rules: 5,000 nonterminals with two rules each.
  rules_10000: () => ({
    grammar: 's ::= n0.\n' + range(5000, (i) =>
      `n${i} ::= K${i % 97} ${i + 1 < 5000 ? `n${i + 1}` : 'END'}.\nn${i} ::= L${i % 89}.\n`).join(''),
    accept: ['K0', 'K1', 'K2', 'L3'],
    reject: ['K0', 'K1', 'K2'],
  }),
  // 2,000 terminals, each an alternative of one nonterminal.
  terminals_2000: () => ({
    grammar: 's ::= list.\nlist ::= list t.\nlist ::= t.\n' + range(2000, (i) => `t ::= T${i}.\n`).join(''),
    accept: ['T0', 'T1999', 'T1000', 'T7'],
    reject: [],
  }),
  // A compound of 2,000 members and a token class of 2,000 members.
  compound_2000: () => ({
    grammar: `%token_class any ${range(2000, (i) => `C${i}`).join(' ')}.\n` +
      `s ::= LP ${range(2000, (i) => `T${i}`).join('|')} RP any.\n`,
    accept: ['LP', 'T1999', 'RP', 'C1234'],
    reject: ['LP', 'C1', 'RP', 'T1'],
  }),
  // A code block nested 10,000 braces deep and 2,000 nested %ifdef regions.
  deep_nesting: () => ({
    grammar: range(2000, () => '%ifndef A\n').join('') + 's ::= X.\n' + range(2000, () => '%endif\n').join('') +
      range(2000, () => '%ifdef B\n').join('') + 's ::= Y.\n' + range(2000, () => '%endif\n').join('') +
      `s ::= Z. { ${'{'.repeat(10000)} ${'}'.repeat(10000)} }\n`,
    accept: ['X'],
    reject: ['Y'],
    skipNode: true,  // 10,000 nested blocks are too deep for the JavaScript parser
    // So the parser file is read instead: the rule kept by the %ifndef
    // nesting and the rule with the deep code are in it, the rule of the
    // %ifdef nesting is not, and the code is copied whole.
    holds: ['"s ::= X",', '"s ::= Z",', `{ ${'{'.repeat(10000)} ${'}'.repeat(10000)} }`],
    lacks: ['"s ::= Y"'],
  }),
  // A chain of 10,000 unit rules.
  unit_chain: () => ({
    grammar: 's ::= u0.\n' + range(10000, (i) => `u${i} ::= ${i + 1 < 10000 ? `u${i + 1}` : 'X'}.\n`).join(''),
    accept: ['X'],
    reject: ['X', 'X'],
  }),
  // States in one chain 50,000 long: state construction goes as deep.
  state_chain: () => ({
    grammar: 's ::= c0.\n' + range(50000, (i) => `c${i} ::= A ${i + 1 < 50000 ? `c${i + 1}` : 'B'}.\n`).join(''),
    accept: range(50000, () => 'A').concat(['B']),
    reject: range(49999, () => 'A').concat(['B']),
  }),
  // One rule with 1000 symbols repeated through a chain: 50 rules of 1000
  // symbols each, the states forming a chain of 50,000.
  long_rules_chain: () => ({
    grammar: 's ::= r0.\n' + range(50, (i) =>
      `r${i} ::= ${range(999, (j) => `T${(i + j) % 7}`).join(' ')} ${i + 1 < 50 ? `r${i + 1}` : 'END'}.\n`).join(''),
    accept: [].concat(...range(50, (i) => range(999, (j) => `T${(i + j) % 7}`))).concat(['END']),
    reject: ['T0', 'END'],
  }),
  // Rules through which a follow set reaches its own item: a ::= a (a link
  // from an item to itself) and left recursion with a nullable tail. The
  // grammar has conflicts; the run must end, whatever it reports. A fuzz
  // finding: follow-set propagation over shared sets once looped here.
  self_links: () => ({
    grammar: 's ::= a X.\ns ::= Y b.\na ::= a.\na ::= Z.\nb ::= b c.\nb ::= W.\nc ::= .\nc ::= V.\n',
    status: 1,
    stderr: null,
  }),
  // Names far longer than any buffer: a terminal, a nonterminal and labels
  // of 3,000 characters, with the overwrite comment built from two of them.
  long_names: () => {
    const T = 'T' + 'x'.repeat(2999);
    const n = 'n' + 'y'.repeat(2999);
    const A = 'A' + 'a'.repeat(2999);
    const B = 'B' + 'b'.repeat(2999);
    return {
      grammar: `%name ${'P' + 'q'.repeat(2999)}\ns ::= ${n}.\n` +
        `${n}(${A}) ::= ${T}(${B}) ${T}. { const b = ${B}; /*${A}-overwrites-${B}*/ ${A} = b; }\n`,
      accept: [T, T],
      reject: [T],
    };
  },
};

function sanitized(binary) {
  try {
    return fs.readFileSync(binary).includes('__asan_init');
  } catch (e) {
    return false;
  }
}

function runCase(vesk, name) {
  const c = CASES[name]();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `vesk-patho-${name}-`));
  const failures = [];
  // The hooks of the differential test record what the parser reports.
  fs.writeFileSync(path.join(dir, 'g.y'), c.grammar + HOOKS + '%stack_size 0\n');
  const limit = sanitized(vesk) ? '' : `ulimit -v ${MEMORY_LIMIT_KB}; `;
  const r = spawnSync('/bin/sh', ['-c', `${limit}exec "$0" -q g.y`, vesk],
    { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
  const status = c.status || 0;
  if (r.status !== status) failures.push(`exit status ${r.status} (signal ${r.signal}), expected ${status}`);
  if (c.stderr !== null && r.stderr !== (c.stderr || '')) failures.push(`standard error:\n${r.stderr.slice(0, 2000)}`);
  if (status === 0 && failures.length === 0 && (c.holds || c.lacks)) {
    const js = fs.existsSync(path.join(dir, 'g.js')) ? fs.readFileSync(path.join(dir, 'g.js'), 'utf8') : '';
    for (const text of c.holds || []) if (!js.includes(text)) failures.push(`g.js lacks ${text.slice(0, 60)}`);
    for (const text of c.lacks || []) if (js.includes(text)) failures.push(`g.js holds ${text.slice(0, 60)}`);
  }
  if (status === 0 && failures.length === 0 && !c.skipNode) {
    const check = spawnSync(process.execPath, ['--stack-size=2000', '-e', `
      const P = require(${JSON.stringify(path.join(dir, 'g.js'))});
      const verdict = (tokens) => {
        const p = new P();
        p.vxErrors = 0;
        for (const t of tokens) p.parse(P[t], t);
        p.parse(0);
        return p.vxAccepted === true && p.vxErrors === 0 && !p.vxFailed && !p.vxOverflow;
      };
      const c = JSON.parse(require('fs').readFileSync(0, 'utf8'));
      if (!verdict(c.accept)) throw new Error('the sentence was not accepted');
      if (c.reject.length && verdict(c.reject)) throw new Error('the broken sentence was accepted');
    `], { input: JSON.stringify({ accept: c.accept, reject: c.reject }), encoding: 'utf8' });
    if (check.status !== 0) failures.push('the parser: ' + check.stderr.split('\n').slice(0, 8).join('\n'));
  }
  if (failures.length === 0) fs.rmSync(dir, { recursive: true, force: true });
  return { name, failures, dir };
}

function main() {
  const [vesk, ...names] = process.argv.slice(2);
  if (vesk === '--list') {
    console.log(Object.keys(CASES).join('\n'));
    return 0;
  }
  if (!vesk) {
    console.error('usage: run.js PATH/TO/vesk [CASE...]');
    return 2;
  }
  const list = names.length ? names : Object.keys(CASES);
  let ok = true;
  for (const name of list) {
    if (!CASES[name]) throw new Error('no such case: ' + name);
    const r = runCase(path.resolve(vesk), name);
    if (r.failures.length) {
      ok = false;
      console.log(`${name}: FAIL (files kept in ${r.dir})\n  ${r.failures.join('\n  ')}`);
    } else {
      console.log(`${name}: ok`);
    }
  }
  return ok ? 0 : 1;
}

process.exitCode = main();
