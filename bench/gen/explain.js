#!/usr/bin/env node
// The explanation benchmark: what -e adds to a run, beside Bison's
// counterexamples on the same grammars.
//
//   node bench/gen/explain.js VESK [--runs N] [--bison-timeout S] [--no-bison] [--all]
//
// --all times --explain-all instead of -e (which explains the first 100
// conflicts in full and lists or counts the others).
//
// Grammars: the ANSI C grammar; PostgreSQL's grammar with six groups of
// conflicting rules added by ambiguous.js on spread-out nonterminals
// (pgamb: 3,295 rules, 42 conflicts); and the same groups added to its
// expressions, select clauses and table references (pgdeep: 276
// conflicts), written into bench/out/explain/. For each: the median time of
// `vesk -q` and of `vesk -q -e` over N runs (default 11) and the peak
// memory of each, the classes and budget stops that -e reports, and one run
// of `bison -Wcounterexamples` with its time, peak memory and what it
// printed (unifying examples, pairs of non-unifying ones, time limits hit).
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const bench = path.resolve(__dirname, '..');
// The tests' copies of the shared grammars, so that any checkout finds them.
const shared = path.resolve(bench, '..', 'tests', 'grammars');

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function timeRun(cmd, args, cwd) {
  const t0 = process.hrtime.bigint();
  const r = spawnSync(cmd, args, { cwd, encoding: 'utf8', maxBuffer: 1 << 28 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  return { ms, r };
}

function main(argv) {
  const vesk = path.resolve(argv[0]);
  const opt = (name, dflt) => {
    const i = argv.indexOf(name);
    return i >= 0 ? argv[i + 1] : dflt;
  };
  const runs = Number(opt('--runs', 11));
  const bisonTimeout = Number(opt('--bison-timeout', 600));
  const withBison = !argv.includes('--no-bison');
  const explain = argv.includes('--all') ? '--explain-all' : '-e';
  const out = path.join(bench, 'out', 'explain');
  fs.mkdirSync(out, { recursive: true });

  fs.copyFileSync(path.join(shared, 'c99.y'), path.join(out, 'c99.y'));
  fs.copyFileSync(path.join(shared, 'c99.bison.y'), path.join(out, 'c99.bison.y'));
  spawnSync(process.execPath, [path.join(__dirname, 'ambiguous.js'), path.join(shared, 'postgres.y'),
    path.join(shared, 'postgres.bison.y'), path.join(out, 'pgamb'), '--groups', '6'], { stdio: 'inherit' });
  spawnSync(process.execPath, [path.join(__dirname, 'ambiguous.js'), path.join(shared, 'postgres.y'),
    path.join(shared, 'postgres.bison.y'), path.join(out, 'pgdeep'),
    '--hosts', 'a_expr,b_expr,c_expr,select_clause,table_ref,func_expr'], { stdio: 'inherit' });

  const peak = (args) => {
    const r = spawnSync('/usr/bin/time', ['-f', '%M', vesk, ...args], { cwd: out, encoding: 'utf8' });
    return Number(r.stderr.trim().split('\n').pop()) / 1024;
  };
  for (const name of ['c99', 'pgamb', 'pgdeep']) {
    const plain = [], explained = [];
    let text = '';
    for (let i = 0; i < runs; i++) {
      plain.push(timeRun(vesk, ['-q', `${name}.y`], out).ms);
      const e = timeRun(vesk, ['-q', explain, `${name}.y`], out);
      explained.push(e.ms);
      text = e.r.stderr;
    }
    const summary = text.split('\n').filter((l) => /^\d+ conflicts?:/.test(l))[0] || '(no conflicts)';
    const spent = (text.match(/stopped at its budget/g) || []).length;
    const heads = text.split('\n').filter((l) => /: (conflict|precedence settled the conflict) in state/.test(l));
    const listed = heads.filter((l) => l.endsWith(', not explained')).length;
    const blocks = `${heads.length - listed}${listed ? ` + ${listed} listed` : ''}`;
    console.log(`${name}: vesk -q ${median(plain).toFixed(1)} ms, with ${explain} ${median(explained).toFixed(1)} ms ` +
      `(added ${(median(explained) - median(plain)).toFixed(1)} ms, median of ${runs})`);
    console.log(`  ${blocks} blocks; ${summary}; ${spent} searches stopped at their budget; ` +
      `peak ${peak(['-q', `${name}.y`]).toFixed(1)} MB, with ${explain} ${peak(['-q', explain, `${name}.y`]).toFixed(1)} MB`);
    if (!withBison) continue;
    const t = timeRun('timeout', [String(bisonTimeout), '/usr/bin/time', '-f', '%e s %M KB', 'bison',
      '-Wcounterexamples', '-o', '/dev/null', `${name}.bison.y`], out);
    const lines = t.r.stderr.split('\n');
    const usage = lines.filter((l) => / s \d+ KB$/.test(l)).pop() || `stopped after ${bisonTimeout} s`;
    const count = (re) => lines.filter((l) => re.test(l)).length;
    // A unifying example may follow a time-limit note on the same line.
    console.log(`  bison -Wcounterexamples: ${usage}; ${count(/(^|\.\.\.)  Example:/)} unifying examples, ` +
      `${count(/^  First example:/)} non-unifying pairs, ${count(/time limit exceeded/)} time limits hit`);
  }
}

main(process.argv.slice(2));
