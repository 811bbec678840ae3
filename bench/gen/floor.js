#!/usr/bin/env node
// What a whole run of a small grammar is made of, for vesk and byacc: the
// cost of a process that does nothing, the pages each run touches for the
// first time and what one such page costs, the instructions, and what is
// left for the work itself. It tells how near 0.5 x byacc's time a run can
// come on a grammar of a few hundred rules, and what stands in the way.
//
//   node bench/gen/floor.js [--vesk BIN] [--rounds N] [--runs N] [--grammars c99,go]
//
// Needs byacc, hyperfine and GNU time (bash bench/setup.sh); valgrind for
// the instructions, which are left out without it.
//
// Times: hyperfine (-N), `--rounds` rounds (6) of `--runs` runs (20) of every
// command, the commands in one invocation per round, so the tools alternate
// round by round; the figure is the median of all runs. Page faults: the
// minor faults of one run under GNU time (the same on every run). Instructions:
// one run under callgrind (user space, the program's start included), when
// valgrind is installed.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const BENCH = path.join(__dirname, '..');
const ROOT = path.join(BENCH, '..');
// The tests' copies of the real grammars, in both formats.
const GRAMMARS = path.join(ROOT, 'tests', 'grammars');

function parseArgs(argv) {
  const o = { vesk: process.env.VESK || path.join(ROOT, 'build-bench', 'vesk'), rounds: 6, runs: 20, grammars: ['c99', 'go'] };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => argv[++i];
    if (a === '--vesk') o.vesk = path.resolve(next());
    else if (a === '--rounds') o.rounds = +next();
    else if (a === '--runs') o.runs = +next();
    else if (a === '--grammars') o.grammars = next().split(',');
    else throw new Error(`bad argument ${a}`);
  }
  return o;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// The commands, each run in `dir` with its outputs removed before it.
function commands(o) {
  const tplt = `-T${path.join(ROOT, 'templates', 'veskpar.js')}`;
  return {
    'vesk -x (nothing)': `${o.vesk} -x`,
    'byacc -V (nothing)': 'byacc -V',
    // A buffer of 4 MB filled from /dev/zero: 1,024 pages touched once.
    'dd, 4 MB buffer': 'dd if=/dev/zero of=/dev/null bs=4M count=1 status=none',
    'dd, 4 KB buffer': 'dd if=/dev/zero of=/dev/null bs=4K count=1 status=none',
    'vesk -q': `${o.vesk} -q ${tplt} g.y`,
    byacc: 'byacc -o g.byacc.c g.bison.y',
    vesk: `${o.vesk} ${tplt} g.y`,
    'byacc -v': 'byacc -v -o g.byacc.c g.bison.y',
  };
}

const OUTPUTS = 'rm -f g.js g.out g.byacc.c g.byacc.output y.output';

function times(cmds, dir, o) {
  const json = path.join(os.tmpdir(), `vesk-floor-${process.pid}.json`);
  const acc = {};
  for (let round = 0; round < o.rounds; round++) {
    const names = Object.keys(cmds);
    const order = names.map((_, i) => names[(i + round) % names.length]);
    const args = ['-N', '-i', '--style', 'none', '--warmup', '2', '--runs', String(o.runs), '--export-json', json];
    for (const n of order) args.push('--prepare', OUTPUTS, cmds[n]);
    const r = spawnSync('hyperfine', args, { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 26 });
    if (r.status !== 0) throw new Error(`hyperfine failed: ${r.stderr}`);
    JSON.parse(fs.readFileSync(json, 'utf8')).results.forEach((res, i) => {
      (acc[order[i]] = acc[order[i]] || []).push(...res.times.map((s) => s * 1000));
    });
  }
  fs.rmSync(json, { force: true });
  const out = {};
  for (const n of Object.keys(cmds)) out[n] = median(acc[n]);
  return out;
}

function faults(cmd, dir) {
  spawnSync('sh', ['-c', OUTPUTS], { cwd: dir });
  const file = path.join(dir, 'time.txt');
  spawnSync('/usr/bin/time', ['-f', '%R', '-o', file, ...cmd.split(' ')], { cwd: dir, stdio: 'ignore' });
  return parseInt(fs.readFileSync(file, 'utf8').trim().split('\n').pop(), 10);
}

function instructions(cmd, dir) {
  spawnSync('sh', ['-c', OUTPUTS], { cwd: dir });
  const r = spawnSync('valgrind', ['--tool=callgrind', '--callgrind-out-file=/dev/null', ...cmd.split(' ')],
    { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 26 });
  const m = /Collected\s*:\s*(\d+)/.exec(r.stderr || '');
  return m ? +m[1] : null;
}

function main() {
  const o = parseArgs(process.argv.slice(2));
  if (!fs.existsSync(o.vesk)) {
    throw new Error(`no vesk at ${o.vesk}: build it (cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release) or give --vesk`);
  }
  const valgrind = spawnSync('valgrind', ['--version']).status === 0;
  const out = path.join(BENCH, 'out', 'floor');
  console.log(`Run of a small grammar, taken apart: ${os.cpus()[0].model}, ${os.cpus().length} cores, load ${os.loadavg()[0].toFixed(1)}; ` +
    `median of ${o.rounds * o.runs} runs (hyperfine, ${o.rounds} interleaved rounds).`);
  for (const g of o.grammars) {
    const dir = path.join(out, g);
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(path.join(GRAMMARS, `${g}.y`), path.join(dir, 'g.y'));
    fs.copyFileSync(path.join(GRAMMARS, `${g}.bison.y`), path.join(dir, 'g.bison.y'));
    const cmds = commands(o);
    const t = times(cmds, dir, o);
    const f = {};
    const ins = {};
    for (const n of Object.keys(cmds)) {
      f[n] = faults(cmds[n], dir);
      ins[n] = valgrind && !n.startsWith('dd') ? instructions(cmds[n], dir) : null;
    }
    // The cost of a page touched for the first time: the two dd runs differ
    // in little but their buffer's 1,020 pages.
    const perFault = (t['dd, 4 MB buffer'] - t['dd, 4 KB buffer']) / (f['dd, 4 MB buffer'] - f['dd, 4 KB buffer']);
    console.log(`\n${g}: a page touched for the first time costs ${(perFault * 1000).toFixed(2)} us ` +
      `(dd: ${t['dd, 4 MB buffer'].toFixed(3)} ms with ${f['dd, 4 MB buffer']} faults, ${t['dd, 4 KB buffer'].toFixed(3)} ms with ${f['dd, 4 KB buffer']})\n`);
    console.log('| run | ms | minor faults | M instructions | ms beyond the start | of it, faults beyond the start | rest | G instructions/s of the rest |');
    console.log('|---|---:|---:|---:|---:|---:|---:|---:|');
    const pairs = [['vesk -q', 'vesk -x (nothing)'], ['byacc', 'byacc -V (nothing)'], ['vesk', 'vesk -x (nothing)'], ['byacc -v', 'byacc -V (nothing)']];
    const rest = {};
    for (const [n, start] of [['vesk -x (nothing)', null], ['byacc -V (nothing)', null], ...pairs]) {
      const mi = ins[n] == null ? '' : (ins[n] / 1e6).toFixed(2);
      if (!start) {
        console.log(`| ${n} | ${t[n].toFixed(3)} | ${f[n]} | ${mi} | | | | |`);
        continue;
      }
      const beyond = t[n] - t[start];
      const fms = (f[n] - f[start]) * perFault;
      rest[n] = beyond - fms;
      const rate = ins[n] == null ? '' : ((ins[n] - ins[start]) / 1e6 / rest[n]).toFixed(1);
      console.log(`| ${n} | ${t[n].toFixed(3)} | ${f[n]} | ${mi} | ${beyond.toFixed(3)} | ${fms.toFixed(3)} | ${rest[n].toFixed(3)} | ${rate} |`);
    }
    console.log('');
    for (const [v, b] of [['vesk -q', 'byacc'], ['vesk', 'byacc -v']]) {
      const target = 0.5 * t[b];
      const start = t['vesk -x (nothing)'];
      const fms = (f[v] - f['vesk -x (nothing)']) * perFault;
      const left = target - start - fms;
      let need = '';
      if (ins[v] != null) {
        need = left > 0 ? `, ${((ins[v] - ins['vesk -x (nothing)']) / 1e6 / left).toFixed(1)} G instructions/s for the present instructions` : '';
      }
      console.log(`- ${v} / ${b}: ${(t[v] / t[b]).toFixed(3)}. At 0.5 the run has ${target.toFixed(3)} ms: ${start.toFixed(3)} ms of ` +
        `start and ${fms.toFixed(3)} ms of its present faults leave ${left.toFixed(3)} ms for the rest (now ${rest[v].toFixed(3)})${need}.`);
    }
  }
}

main();
