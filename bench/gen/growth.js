#!/usr/bin/env node
// How the generator's time and memory grow with the grammar: whole runs of
// `vesk -q` (and of Bison beside it, when asked) on families of grammars of
// growing size, with the exponent k of time ~ size^k and of memory ~ size^k
// between neighbouring sizes.
//
//   node bench/gen/growth.js [--vesk BIN] [--families F,...] [--sizes N,...]
//        [--runs N] [--tools vesk,bison] [--timeout S] [--json FILE]
//
// Families: `synth` (bench/gen/synth.js with a terminal for about every
// eighth rule, as its grammars in the generator benchmark have), `synth-terms`
// (the same with terminals about a third of the rules), and each shape of
// bench/gen/shapes.js (a grammar that stresses one stage). The size is the
// rules asked of synth.js, or the n of a shape. Time: the best of --runs
// runs (3); memory: the largest peak resident set (GNU time). A run over
// --timeout seconds (120) is stopped and ends its tool's row.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { generate } = require('./synth.js');
const { SHAPES, shape } = require('./shapes.js');

const ROOT = path.join(__dirname, '..', '..');

function parseArgs(argv) {
  const o = {
    vesk: path.join(ROOT, 'build-bench', 'vesk'),
    families: ['synth', 'synth-terms', ...SHAPES],
    sizes: [8000, 16000, 32000, 64000, 128000],
    runs: 3,
    tools: ['vesk'],
    timeout: 120,
    json: null,
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--vesk') o.vesk = path.resolve(next());
    else if (a === '--families') o.families = next().split(',');
    else if (a === '--sizes') o.sizes = next().split(',').map(Number);
    else if (a === '--runs') o.runs = +next();
    else if (a === '--tools') o.tools = next().split(',');
    else if (a === '--timeout') o.timeout = +next();
    else if (a === '--json') o.json = next();
    else throw new Error(`unknown argument ${a}`);
  }
  return o;
}

function grammar(family, size) {
  if (family === 'synth') return generate({ rules: size, terminals: Math.max(100, Math.round(size / 8)), seed: 1 });
  if (family === 'synth-terms') return generate({ rules: size, terminals: Math.round(size / 3), seed: 1 });
  const g = shape(family, size);
  return { ...g, stats: { rules: g.rules } };
}

function command(tool, o) {
  if (tool === 'vesk') return [o.vesk, '-q', `-T${path.join(ROOT, 'templates', 'veskpar.js')}`, 'g.y'];
  if (tool === 'bison') return ['bison', '-o', 'g.bison.c', 'g.bison.y'];
  throw new Error(`unknown tool ${tool}`);
}

// One run: wall ms, peak KB; null when stopped by the time limit.
function runOnce(tool, dir, o) {
  const mem = path.join(dir, 'time.txt');
  const cmd = command(tool, o);
  const t0 = process.hrtime.bigint();
  const r = spawnSync('/usr/bin/time', ['-f', '%M', '-o', mem, ...cmd],
    { cwd: dir, stdio: 'ignore', timeout: o.timeout * 1000, killSignal: 'SIGKILL' });
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  if (r.error || r.signal) return null;
  // A run that wrote no parser file (an error of the grammar) did less work.
  const out = path.join(dir, tool === 'vesk' ? 'g.js' : 'g.bison.c');
  const wrote = fs.existsSync(out);
  fs.rmSync(out, { force: true });
  return { ms, kb: parseInt(fs.readFileSync(mem, 'utf8').trim().split('\n').pop(), 10), wrote };
}

const exponent = (a, b, ka, kb) => (Math.log(b / a) / Math.log(kb / ka)).toFixed(2);

function main() {
  const o = parseArgs(process.argv.slice(2));
  if (o.tools.includes('vesk') && !fs.existsSync(o.vesk)) throw new Error(`no vesk at ${o.vesk}`);
  const results = [];
  console.log(`Growth: ${os.cpus()[0].model}; best of ${o.runs} runs, peak RSS the largest; k: exponent against the size below.`);
  for (const family of o.families) {
    console.log(`\n${family}\n\n| size | rules | ${o.tools.map((t) => `${t} ms | k | ${t} MB | k`).join(' | ')} |`);
    console.log(`|---:|---:|${o.tools.map(() => '---:|---:|---:|---:').join('|')}|`);
    const prev = {};
    const stopped = {};
    for (const size of o.sizes) {
      const g = grammar(family, size);
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-growth-'));
      fs.writeFileSync(path.join(dir, 'g.y'), g.vesk);
      fs.writeFileSync(path.join(dir, 'g.bison.y'), g.bison);
      const row = { family, size, rules: g.stats.rules, tools: {} };
      const cells = [size, g.stats.rules];
      for (const t of o.tools) {
        let best = null;
        for (let i = 0; i < o.runs && !stopped[t]; i++) {
          const r = runOnce(t, dir, o);
          if (!r) { stopped[t] = true; break; }
          best = best ? { ms: Math.min(best.ms, r.ms), kb: Math.max(best.kb, r.kb), wrote: r.wrote } : r;
          if (r.ms > 10000) break;  // one run is enough at that length
        }
        if (!best) { cells.push(`over ${o.timeout} s`, '', '', ''); continue; }
        row.tools[t] = best;
        const p = prev[t];
        cells.push(best.ms.toFixed(1) + (best.wrote ? '' : ' (no parser file)'), p ? exponent(p.ms, best.ms, p.size, size) : '',
          (best.kb / 1024).toFixed(1), p ? exponent(p.kb, best.kb, p.size, size) : '');
        prev[t] = { ...best, size };
      }
      console.log(`| ${cells.join(' | ')} |`);
      results.push(row);
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  if (o.json) fs.writeFileSync(o.json, JSON.stringify(results, null, 1) + '\n');
}

try {
  main();
} catch (e) {
  process.stderr.write(`growth.js: ${e.message}\n`);
  process.exit(2);
}
