#!/usr/bin/env node
// The parser against the reference driver (reference/veskpar-ref.js) on the
// same grammar, tokens and actions, more closely than run.js can: both run
// in one process, alternating run by run, so that both see the same state of
// the machine; each process gives the ratio of the two best times, and the
// figure is the median over the processes.  Uses the parsers that run.js
// (or build.js) left in bench/out/.  --files A,B compares two other parser
// files of bench/out/ on the one workload given (--workloads arith or json);
// a file named twice is loaded twice, two parsers of their own, so that
// --files vesk-json.js,vesk-json.js shows how even the measure is (a ratio
// near 1).
//
// Each parser is driven by a loop function of its own, as in a program that
// uses one of them (and as in run.js, one tool per process).  One loop
// shared by both would make its parse call see two parser classes: V8 then
// shares that call site's inlining budget between the two drivers, which
// slows the larger one the more (in one process, the same parser against
// a copy of itself ran 26 ms through loops of its own and 37 ms through a
// shared one; the reference driver 25 and 28.5 ms).
//
//   node bench/runtime/versus-reference.js [--procs N] [--runs N] [--workloads arith,json]
//                                          [--files A.js,B.js]
'use strict';

const path = require('path');
const { spawnSync } = require('child_process');

const OUT = path.join(__dirname, '..', 'out');
const PAIRS = { arith: ['vesk-arith.js', 'ref-arith.js'], json: ['vesk-json.js', 'ref-json.js'] };

// A function of its own for each parser, so that its call of parse sees one
// parser class only.  Its text names the parser's place: V8 keeps one
// compiled function, with one feedback, for each distinct text given to
// new Function, so two loops of the same text would share that call again.
function loopOf(k, parser, codes, values, count) {
  return new Function('parser', 'codes', 'values', 'count', `/* parser ${k} */ return () => {
    for (let i = 0; i < count; i++) parser.parse(codes[i], values[i]);
    return parser.parse(0);
  };`)(parser, codes, values, count);
}

function child(workload, runs, files) {
  const { loaders } = require('./workloads.js');
  const { A_NAMES, J_NAMES } = require('./data.js');
  const w = loaders[workload]();
  const names = workload === 'arith' ? A_NAMES : J_NAMES;
  const fns = files.map((file, k) => {
    const module = path.join(OUT, file);
    delete require.cache[require.resolve(module)];
    const Parser = require(module);
    const parser = new Parser();
    const codes = Uint8Array.from(w.kinds, (k) => Parser[names[k]]);
    const { values, count } = w;
    return loopOf(k, parser, codes, values, count);
  });
  const best = fns.map(() => Infinity);
  for (let i = 0; i < runs; i++) {
    for (let k = 0; k < fns.length; k++) {
      const j = (k + i) % fns.length;
      global.gc();
      const t0 = process.hrtime.bigint();
      const v = fns[j]();
      const t1 = process.hrtime.bigint();
      if (i === 0) w.check(v);
      if (i >= 3) best[j] = Math.min(best[j], Number(t1 - t0) / 1e6);
    }
  }
  process.stdout.write(JSON.stringify(best) + '\n');
}

function main(argv) {
  const o = { procs: 8, runs: 24, workloads: Object.keys(PAIRS), files: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--procs') o.procs = +argv[++i];
    else if (argv[i] === '--runs') o.runs = +argv[++i];
    else if (argv[i] === '--workloads') o.workloads = argv[++i].split(',');
    else if (argv[i] === '--files') o.files = argv[++i].split(',');
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (o.files !== null && (o.files.length !== 2 || o.workloads.length !== 1)) {
    throw new Error('--files takes two files and one workload (--workloads arith or json)');
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  for (const wl of o.workloads) {
    const files = o.files || PAIRS[wl];
    const ratios = [];
    const times = [[], []];
    for (let p = 0; p < o.procs; p++) {
      const r = spawnSync(process.execPath, ['--expose-gc', '--max-old-space-size=8192', __filename,
        '--child', wl, String(o.runs), ...files], { encoding: 'utf8' });
      if (r.status !== 0) throw new Error(r.stderr);
      const [vesk, ref] = JSON.parse(r.stdout.trim().split('\n').pop());
      ratios.push(ref / vesk);
      times[0].push(vesk);
      times[1].push(ref);
    }
    const [a, b] = o.files ? files : ['parser', 'reference'];
    console.log(`${wl}: ${a} ${median(times[0]).toFixed(1)} ms, ${b} ${median(times[1]).toFixed(1)} ms ` +
      `(best of ${o.runs - 3} runs each, median of ${o.procs} processes); ${a} speed / ${b} speed ` +
      `${median(ratios).toFixed(3)} (range ${Math.min(...ratios).toFixed(3)} to ${Math.max(...ratios).toFixed(3)})`);
  }
}

if (process.argv[2] === '--child') child(process.argv[3], +process.argv[4], process.argv.slice(5));
else main(process.argv.slice(2));
