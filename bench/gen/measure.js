#!/usr/bin/env node
// The generator benchmark's harness: runs vesk, byacc, Bison and Jison on the
// same grammars (each given in Vesk's format and in Bison's), interleaving the
// tools round by round, and reports the median wall time and the peak
// resident memory of a whole run of each, the ratios to vesk, and how vesk's
// time grows with the grammar's size. Started by run.sh, which builds vesk and
// makes the synthetic grammars first.
//
//   node bench/gen/measure.js --vesk BIN [--runs N] [--jison-timeout S]
//                             [--tools vesk,vesk -q,byacc -v,byacc,bison,jison] [--json FILE]
//                             NAME=VESK_GRAMMAR,BISON_GRAMMAR ...
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const BENCH = path.join(__dirname, '..');
const ROOT = path.join(BENCH, '..');
const JISON = path.join(BENCH, 'node_modules', 'jison', 'lib', 'cli.js');

function parseArgs(argv) {
  const o = {
    vesk: null, runs: 5, jisonTimeout: 300, jisonRuns: 3, tools: ['vesk', 'vesk -q', 'byacc -v', 'byacc', 'bison', 'jison'],
    json: null, grammars: [],
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => argv[++i];
    if (a === '--vesk') o.vesk = path.resolve(next());
    else if (a === '--runs') o.runs = +next();
    else if (a === '--jison-timeout') o.jisonTimeout = +next();
    else if (a === '--jison-runs') o.jisonRuns = +next();
    else if (a === '--tools') o.tools = next().split(',');
    else if (a === '--json') o.json = next();
    else {
      const m = /^([^=]+)=([^,]+),(.+)$/.exec(a);
      if (!m) throw new Error(`bad argument ${a}`);
      o.grammars.push({ name: m[1], vesk: path.resolve(m[2]), bison: path.resolve(m[3]) });
    }
  }
  if (!o.vesk) throw new Error('--vesk BIN is required');
  return o;
}

// The command line of each tool for one grammar, run inside its work
// directory, where g.y (Vesk's format) and g.bison.y (Bison's) are.
function commands(tool, o) {
  const tplt = `-T${path.join(ROOT, 'templates', 'veskpar.js')}`;
  switch (tool) {
    case 'vesk': return [o.vesk, tplt, 'g.y'];           // writes g.js and g.out
    case 'vesk -q': return [o.vesk, '-q', tplt, 'g.y'];  // writes g.js only
    case 'byacc -v': return ['byacc', '-v', '-o', 'g.byacc.c', 'g.bison.y'];  // also writes its report
    case 'byacc': return ['byacc', '-o', 'g.byacc.c', 'g.bison.y'];
    case 'bison': return ['bison', '-o', 'g.bison.c', 'g.bison.y'];
    case 'jison': return [process.execPath, '--max-old-space-size=16384', JISON, 'g.bison.y', '-o', 'g.jison.js'];
    default: throw new Error(`unknown tool ${tool}`);
  }
}
const OUTPUT = { vesk: 'g.js', 'vesk -q': 'g.js', 'byacc -v': 'g.byacc.c', byacc: 'g.byacc.c', bison: 'g.bison.c', jison: 'g.jison.js' };

// Conflicts as each tool reports them, a check that all read the same rules.
function conflicts(tool, stderr, stdout) {
  const text = stderr + stdout;
  let m;
  if (tool.startsWith('vesk')) return (m = /(\d+) parsing conflicts?/.exec(text)) ? +m[1] : 0;
  if (tool.startsWith('byacc') || tool === 'bison') {
    let n = 0;
    for (const r of text.matchAll(/(\d+) (?:shift\/reduce|reduce\/reduce) conflicts?/g)) n += +r[1];
    return n;
  }
  return null;
}

// Wall times (ms) of `runs` whole runs of the tool, measured by hyperfine
// without a shell, each starting without the outputs of earlier runs. A
// run of a few milliseconds measured from Node's own spawn carries a few
// milliseconds of the harness with it; hyperfine's are the tools' own.
function timeRuns(tool, dir, o, runs) {
  const cmd = commands(tool, o);
  const json = path.join(os.tmpdir(), `vesk-gen-hf-${process.pid}.json`);
  const outputs = ['g.js', 'g.out', 'g.byacc.c', 'y.output', 'g.byacc.output', 'g.bison.c'];
  const r = spawnSync('hyperfine', ['-N', '--style', 'none', '--warmup', '1', '--runs', String(runs),
    '--prepare', `rm -f ${outputs.join(' ')}`, '-i', '--export-json', json, cmd.join(' ')],
  { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(`hyperfine failed on ${tool}: ${r.stderr}`);
  const times = JSON.parse(fs.readFileSync(json, 'utf8')).results[0].times.map((s) => s * 1000);
  fs.rmSync(json, { force: true });
  return times;
}

// One whole run under /usr/bin/time: wall time (ms, measured here), peak
// resident memory (KB, from time), exit status.
function runOnce(tool, dir, o) {
  const out = path.join(dir, OUTPUT[tool]);
  // Every run starts without the outputs of earlier runs: rewriting a file
  // in place costs more (the file system flushes a truncated file on close).
  for (const f of fs.readdirSync(dir)) if (f !== 'g.y' && f !== 'g.bison.y') fs.rmSync(path.join(dir, f), { force: true });
  const mem = path.join(dir, 'time.txt');
  const cmd = commands(tool, o);
  const timeout = tool === 'jison' ? o.jisonTimeout * 1000 : 600000;
  const t0 = process.hrtime.bigint();
  const r = spawnSync('/usr/bin/time', ['-f', '%M', '-o', mem, ...cmd],
    { cwd: dir, encoding: 'latin1', timeout, killSignal: 'SIGKILL', maxBuffer: 1 << 28 });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (r.error && r.error.code === 'ETIMEDOUT') return { dnf: `did not finish in ${o.jisonTimeout} s` };
  if (r.signal) return { dnf: `killed by ${r.signal}` };
  const ok = fs.existsSync(out) && (r.status === 0 || (tool.startsWith('vesk') && r.status === 1));
  if (!ok) {
    const why = (r.stderr || '').split('\n').find((l) => /error|Error|memory/.test(l)) || `exit ${r.status}`;
    return { dnf: `failed: ${why.slice(0, 120)}` };
  }
  const kb = parseInt(fs.readFileSync(mem, 'utf8').trim().split('\n').pop(), 10);
  return { ms, kb, conflicts: conflicts(tool, r.stderr, r.stdout), bytes: fs.statSync(out).size };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

// Rules and terminals of a grammar, as vesk -s counts them.
function grammarSize(g, o) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-gen-size-'));
  fs.copyFileSync(g.vesk, path.join(dir, 'g.y'));
  const r = spawnSync(o.vesk, ['-s', '-q', `-T${path.join(ROOT, 'templates', 'veskpar.js')}`, 'g.y'], { cwd: dir, encoding: 'latin1' });
  fs.rmSync(dir, { recursive: true, force: true });
  const get = (label) => {
    const m = new RegExp(`${label}\\.*\\s+(\\d+)`).exec(r.stdout);
    return m ? +m[1] : null;
  };
  return { rules: get('rules'), terminals: get('terminal symbols'), states: get('states') };
}

function measure(o) {
  const results = [];
  for (const g of o.grammars) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), `vesk-gen-${g.name}-`));
    fs.copyFileSync(g.vesk, path.join(dir, 'g.y'));
    fs.copyFileSync(g.bison, path.join(dir, 'g.bison.y'));
    const size = grammarSize(g, o);
    const per = {};
    for (const t of o.tools) per[t] = { ms: [], kb: [], dnf: null, conflicts: null, bytes: null };
    for (let round = 0; round < o.runs; round++) {
      const order = o.tools.map((_, i) => o.tools[(i + round) % o.tools.length]);
      for (const t of order) {
        const p = per[t];
        if (p.dnf) continue;
        // Jison is slow on large grammars: fewer runs once one takes long.
        if (t === 'jison' && p.ms.length >= o.jisonRuns && median(p.ms) > 10000) continue;
        process.stderr.write(`  ${g.name} round ${round + 1}/${o.runs}: ${t}\n`);
        const r = runOnce(t, dir, o);
        if (r.dnf) { p.dnf = r.dnf; continue; }
        // Every tool but Jison is timed by hyperfine (three runs a round);
        // the run under /usr/bin/time gives its memory and its checks.
        if (t === 'jison') p.ms.push(r.ms);
        else p.ms.push(...timeRuns(t, dir, o, 3));
        p.kb.push(r.kb);
        p.conflicts = r.conflicts;
        p.bytes = r.bytes;
      }
    }
    fs.rmSync(dir, { recursive: true, force: true });
    const row = { grammar: g.name, ...size, tools: {} };
    for (const t of o.tools) {
      const p = per[t];
      row.tools[t] = p.dnf && p.ms.length === 0 ? { dnf: p.dnf }
        : { ms: median(p.ms), mb: Math.max(...p.kb) / 1024, runs: p.ms.length, conflicts: p.conflicts, bytes: p.bytes };
    }
    results.push(row);
  }
  return results;
}

function report(results, o) {
  const lines = [];
  const out = (s = '') => lines.push(s);
  const cpu = os.cpus()[0].model;
  const ver = (cmd, args, re) => {
    const r = spawnSync(cmd, args, { encoding: 'utf8' });
    const m = re.exec((r.stdout || '') + (r.stderr || ''));
    return m ? m[1] : '?';
  };
  out(`Generator benchmark: ${cpu}, ${os.cpus().length} cores; bison ${ver('bison', ['--version'], /(\d+\.\d+(?:\.\d+)?)/)}, ` +
      `byacc ${ver('byacc', ['-V'], /(\d{8})/)}, jison ${require(path.join(BENCH, 'node_modules', 'jison', 'package.json')).version}, ` +
      `node ${process.version}; median of ${3 * o.runs} runs timed by hyperfine in ${o.runs} interleaved rounds ` +
      `(Jison: ${o.runs} runs timed from Node, fewer when a run takes over 10 s), peak RSS of the largest of ${o.runs} runs.`);
  out();
  const has = (t) => o.tools.includes(t);
  const tools = o.tools;
  out(`| grammar | rules | terminals | states | ${tools.map((t) => `${t} ms`).join(' | ')} | ${tools.map((t) => `${t} MB`).join(' | ')} |`);
  out(`|---|---:|---:|---:|${tools.map(() => '---:').join('|')}|${tools.map(() => '---:').join('|')}|`);
  for (const r of results) {
    const ms = tools.map((t) => (r.tools[t].dnf ? r.tools[t].dnf : r.tools[t].ms.toFixed(1)));
    const mb = tools.map((t) => (r.tools[t].dnf ? '-' : r.tools[t].mb.toFixed(1)));
    out(`| ${r.grammar} | ${r.rules} | ${r.terminals} | ${r.states} | ${ms.join(' | ')} | ${mb.join(' | ')} |`);
  }
  out();
  out('Ratios: vesk time / peer time and vesk memory / peer memory (below 1 is better for vesk); Jison: how many times faster vesk is.');
  out();
  out('| grammar | time vesk/byacc -v | time vesk -q/byacc | mem vesk/bison | mem vesk -q/bison | mem vesk/byacc | time vesk/bison | vesk x faster than jison | conflicts vesk/byacc/bison |');
  out('|---|---:|---:|---:|---:|---:|---:|---:|---|');
  const targets = [];
  for (const r of results) {
    const v = r.tools.vesk;
    const f = (peer, key, self = v) => (has(peer) && self && !r.tools[peer].dnf && !self.dnf ? (self[key] / r.tools[peer][key]) : null);
    const tv = f('byacc -v', 'ms');
    const tq = f('byacc', 'ms', r.tools['vesk -q']);
    const mb = f('byacc', 'mb');
    const tbi = f('bison', 'ms'); const mbi = f('bison', 'mb'); const mqbi = f('bison', 'mb', r.tools['vesk -q']);
    const j = has('jison') && v && !v.dnf ? (r.tools.jison.dnf ? r.tools.jison.dnf : (r.tools.jison.ms / v.ms).toFixed(0)) : '-';
    const c = ['vesk', 'byacc', 'bison'].map((t) => (has(t) && !r.tools[t].dnf ? r.tools[t].conflicts : '-')).join('/');
    const fx = (x) => (x === null ? '-' : x.toFixed(2));
    out(`| ${r.grammar} | ${fx(tv)} | ${fx(tq)} | ${fx(mbi)} | ${fx(mqbi)} | ${fx(mb)} | ${fx(tbi)} | ${j} | ${c} |`);
    if (tv !== null) targets.push([r.grammar, 'time <= 0.5 x byacc -v', tv <= 0.5]);
    if (tq !== null) targets.push([r.grammar, 'time -q <= 0.5 x byacc', tq <= 0.5]);
    if (mbi !== null) targets.push([r.grammar, 'memory <= bison', mbi <= 1 && (mqbi === null || mqbi <= 1)]);
  }
  out();
  out('Size of the generated parser file (bytes; vesk and Jison write JavaScript, byacc and Bison C):');
  out();
  out(`| grammar | ${tools.filter((t) => t !== 'vesk -q').join(' | ')} | vesk / jison |`);
  out(`|---|${tools.filter((t) => t !== 'vesk -q').map(() => '---:').join('|')}|---:|`);
  for (const r of results) {
    const b = (t) => (r.tools[t] && !r.tools[t].dnf ? r.tools[t].bytes : null);
    const ratio = b('vesk') && b('jison') ? (b('vesk') / b('jison')).toFixed(2) : '-';
    out(`| ${r.grammar} | ${tools.filter((t) => t !== 'vesk -q').map((t) => b(t) ?? '-').join(' | ')} | ${ratio} |`);
  }
  // The synthetic grammars only: the real ones differ in more than size.
  const sized = results.filter((r) => r.grammar.startsWith('synth-') && r.rules && r.tools.vesk && !r.tools.vesk.dnf)
    .sort((a, b) => a.rules - b.rules);
  if (sized.length >= 2) {
    out();
    out('Growth of vesk time with the size of the synthetic grammars (exponent k in time ~ rules^k between neighbouring sizes):');
    out();
    out('| grammar | rules | vesk ms | us per rule | k |');
    out('|---|---:|---:|---:|---:|');
    sized.forEach((r, i) => {
      const prev = sized[i - 1];
      const k = prev && r.rules > prev.rules ? (Math.log(r.tools.vesk.ms / prev.tools.vesk.ms) / Math.log(r.rules / prev.rules)).toFixed(2) : '';
      out(`| ${r.grammar} | ${r.rules} | ${r.tools.vesk.ms.toFixed(1)} | ${(1000 * r.tools.vesk.ms / r.rules).toFixed(1)} | ${k} |`);
    });
  }
  out();
  out(`Targets: ${targets.filter((t) => t[2]).length} of ${targets.length} met` +
      (targets.some((t) => !t[2]) ? `; not met: ${targets.filter((t) => !t[2]).map((t) => `${t[0]} (${t[1]})`).join(', ')}` : ''));
  process.stdout.write(lines.join('\n') + '\n');
}

const o = parseArgs(process.argv.slice(2));
const results = measure(o);
report(results, o);
if (o.json) fs.writeFileSync(o.json, JSON.stringify(results, null, 1));
