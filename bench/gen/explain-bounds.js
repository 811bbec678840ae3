#!/usr/bin/env node
// The explanations on grammars built to be hard for them: what -e adds to
// a run in time and peak memory, against the bound that -e adds at most
// 10 s and 1 GB to any grammar the generator handles in a second.
//
//   node bench/gen/explain-bounds.js VESK [--only NAME,...] [--scale F]
//
// Grammars (written into bench/out/explain-bounds/):
//   chain      one reduce/reduce conflict at the end of two unit-rule chains
//              20,000 rules deep
//   cycles     unit rules going round (a ::= b. b ::= a.) after a list, on
//              many tokens: one conflict per token in two states
//   operators  e ::= e OPi e for 300 operators without precedence: 90,000
//              shift/reduce conflicts
//   nested     many small ambiguities in sequence (lists of optional parts)
//   NAME-mutated-SEED  a grammar of tests/grammars with rules copied with a
//              symbol dropped or doubled (seeded: the same every run), the
//              shape of the mutated real grammars that once took -e minutes
// For each: the time and peak memory of `vesk -q` and `vesk -q -e`, the
// summary line of -e, and the size of its text. The run is the same on
// every machine in what it prints besides the measures (budgets are steps).
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

function chain(n) {
  const r = ['s ::= a0.', 's ::= b0.'];
  for (let i = 0; i + 1 < n; i++) r.push(`a${i} ::= a${i + 1}.`, `b${i} ::= b${i + 1}.`);
  r.push(`a${n - 1} ::= X.`, `b${n - 1} ::= X.`);
  return r.join('\n') + '\n';
}

function cycles(n) {
  const r = ['s ::= list.', 'list ::= list a.', 'list ::= a.', 'a ::= b.', 'b ::= a.'];
  for (let i = 0; i < n; i++) r.push(`a ::= T${i}.`);
  return r.join('\n') + '\n';
}

function operators(n) {
  const r = ['s ::= e.', 'e ::= NUM.'];
  for (let i = 0; i < n; i++) r.push(`e ::= e OP${i} e.`);
  return r.join('\n') + '\n';
}

function nested(n) {
  const r = ['s ::= items.', 'items ::= items item.', 'items ::= .'];
  for (let i = 0; i < n; i++) {
    r.push(`item ::= K${i} p${i} q${i} E.`, `p${i} ::= X.`, `p${i} ::= .`, `q${i} ::= X.`, `q${i} ::= .`);
  }
  return r.join('\n') + '\n';
}

// A real grammar mutated the same way on every run (a seeded generator):
// some rules copied with one symbol dropped, some symbols doubled, which
// makes conflicts of every kind in a grammar of real shape.
function mutated(file, seed, share) {
  let x = seed;
  const rand = () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x / 2147483648;
  };
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  const out = [];
  for (const line of lines) {
    out.push(line);
    const m = /^(\w+)\s*::=\s*([^.{]*)\.\s*$/.exec(line);
    if (!m || rand() >= share) continue;
    const rhs = m[2].trim().split(/\s+/).filter(Boolean);
    if (rhs.length === 0) continue;
    const at = Math.floor(rand() * rhs.length);
    const copy = rand() < 0.5 ? rhs.filter((_, i) => i !== at) : [...rhs.slice(0, at + 1), ...rhs.slice(at)];
    out.push(`${m[1]} ::= ${copy.join(' ')}.`);
  }
  return out.join('\n');
}

function measure(vesk, args, cwd) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync('/usr/bin/time', ['-f', '%M', vesk, ...args],
    { cwd, encoding: 'utf8', maxBuffer: 1 << 30, timeout: 600000 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  const lines = (r.stderr || '').split('\n');
  const kb = Number(lines.filter((l) => /^\d+$/.test(l)).pop());
  return { ms, mb: kb / 1024, text: r.stderr || '', timedOut: r.error !== undefined };
}

function main(argv) {
  const vesk = path.resolve(argv[0] || 'build/vesk');
  const opt = (name, dflt) => {
    const i = argv.indexOf(name);
    return i >= 0 ? argv[i + 1] : dflt;
  };
  const scale = Number(opt('--scale', 1));
  const only = opt('--only', '');
  const out = path.resolve(__dirname, '..', 'out', 'explain-bounds');
  fs.mkdirSync(out, { recursive: true });
  const grammars = {
    chain: () => chain(Math.round(20000 * scale)),
    cycles: () => cycles(Math.round(7500 * scale)),
    operators: () => operators(Math.round(300 * Math.sqrt(scale))),
    nested: () => nested(Math.round(2000 * scale)),
  };
  const real = path.resolve(__dirname, '..', '..', 'tests', 'grammars');
  for (const [name, seed, share] of [['c99', 1, 0.1], ['c99', 2, 0.3], ['go', 3, 0.1], ['postgres', 4, 0.03]])
    grammars[`${name}-mutated-${seed}`] = () => mutated(path.join(real, `${name}.y`), seed, share);
  for (const [name, make] of Object.entries(grammars)) {
    if (only && !only.split(',').includes(name)) continue;
    fs.writeFileSync(path.join(out, `${name}.y`), make());
    const plain = measure(vesk, ['-q', `${name}.y`], out);
    const e = measure(vesk, ['-q', '-e', `${name}.y`], out);
    const summary = e.text.split('\n').filter((l) => /^\d+ conflicts?:/.test(l))[0] || '(no summary)';
    console.log(`${name}: vesk -q ${(plain.ms / 1000).toFixed(2)} s ${plain.mb.toFixed(0)} MB; ` +
      `with -e ${(e.ms / 1000).toFixed(2)} s ${e.mb.toFixed(0)} MB` +
      `${e.timedOut ? ' (stopped after 600 s)' : ''}; text ${(e.text.length / 1e6).toFixed(1)} MB`);
    console.log(`  ${summary}`);
  }
}

main(process.argv.slice(2));
