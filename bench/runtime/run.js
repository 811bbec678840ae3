#!/usr/bin/env node
// The generated-parser benchmark: parse-only runs over pre-tokenized
// arithmetic and JSON, and the JSON text end to end, for Vesk, Jison,
// Chevrotain, Peggy and JSON.parse. Every sample is a fresh child process per
// tool and workload (warm-up runs, then timed runs, each checked against the
// reference); rounds interleave the tools so that the ratios come from the
// same stretch of time on a noisy machine.
//
//   node bench/runtime/run.js [--rounds N] [--iters N] [--warmup N]
//                             [--workloads arith,json,text] [--tools vesk,jison,...]
//                             [--no-build] [--json FILE]
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const zlib = require('zlib');

const TOOLS = {
  vesk: () => require('./tools/vesk.js'),
  'vesk+error': () => require('./tools/vesk.js').withErrorRule,
  reference: () => require('./tools/vesk.js').reference,
  jison: () => require('./tools/jison.js'),
  chevrotain: () => require('./grammars/chevrotain.js'),
  peggy: () => require('./tools/peggy.js'),
  'JSON.parse': () => require('./tools/native.js'),
};

// Which tools run on which workload, in the order of the table.
const PLAN = {
  arith: { title: 'parse only: 1M arithmetic tokens', tools: ['vesk', 'reference', 'vesk+error', 'jison', 'chevrotain'] },
  json: { title: 'parse only: 5 MiB JSON as tokens', tools: ['vesk', 'reference', 'jison', 'chevrotain'] },
  text: { title: 'end to end: 5 MiB JSON text', tools: ['vesk', 'jison', 'chevrotain', 'peggy', 'JSON.parse'] },
};

// ---- child: one tool on one workload -----------------------------------

function child(tool, workload, iters, warmup) {
  const { loaders } = require('./workloads.js');
  const w = loaders[workload]();
  const fn = TOOLS[tool]()[workload === 'text' ? 'jsonText' : workload](w);
  const gc = global.gc || (() => {});
  const times = [];
  for (let i = 0; i < warmup + iters; i++) {
    gc();
    const t0 = process.hrtime.bigint();
    const v = fn();
    const t1 = process.hrtime.bigint();
    if (i === 0 || i === warmup + iters - 1) w.check(v);
    if (i >= warmup) times.push(Number(t1 - t0) / 1e6);
  }
  process.stdout.write(JSON.stringify({ times, size: w.size, unit: w.unit, maxRssKB: process.resourceUsage().maxRSS }) + '\n');
}

// ---- parent ------------------------------------------------------------

function parseArgs(argv) {
  const o = { rounds: 3, iters: 5, warmup: 3, workloads: Object.keys(PLAN), tools: null, build: true, json: null };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const next = () => argv[++i];
    if (a === '--rounds') o.rounds = +next();
    else if (a === '--iters') o.iters = +next();
    else if (a === '--warmup') o.warmup = +next();
    else if (a === '--workloads') o.workloads = next().split(',');
    else if (a === '--tools') o.tools = next().split(',');
    else if (a === '--no-build') o.build = false;
    else if (a === '--json') o.json = next();
    else if (a === '--quick') { o.rounds = 1; o.iters = 3; o.warmup = 2; }
    else throw new Error(`unknown argument ${a}`);
  }
  return o;
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

function sample(tool, workload, o) {
  const r = spawnSync(process.execPath, ['--expose-gc', '--max-old-space-size=8192', __filename,
    '--child', tool, workload, String(o.iters), String(o.warmup)], { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) {
    const text = (r.stderr || r.stdout || `exit ${r.status}`).trim();
    const line = text.split('\n').find((l) => /Error/.test(l)) || text.split('\n')[0];
    return { error: line };
  }
  return JSON.parse(r.stdout.trim().split('\n').pop());
}

function fmtRate(x, unit) {
  if (unit === 'bytes') return `${(x / 1e6).toFixed(1)} MB/s`;
  return x >= 1e6 ? `${(x / 1e6).toFixed(2)} M tok/s` : `${(x / 1e3).toFixed(0)} k tok/s`;
}

function fileSizes() {
  const { OUT } = require('./workloads.js');
  // Bytes as written and gzipped (level 9, as a web server would send them);
  // null when a file is missing.
  const sizes = (...files) => {
    const paths = files.map((f) => path.join(OUT, f));
    if (!paths.every((f) => fs.existsSync(f))) return { raw: null, gz: null };
    const text = Buffer.concat(paths.map((f) => fs.readFileSync(f)));
    return { raw: text.length, gz: zlib.gzipSync(text, { level: 9 }).length };
  };
  const row = (grammar, vesk, jison) => ({ grammar, vesk: vesk.raw, jison: jison.raw, veskGz: vesk.gz, jisonGz: jison.gz });
  return [
    row('arithmetic', sizes('vesk-arith.js'), sizes('jison-arith.js')),
    row('JSON (tokens)', sizes('vesk-json.js'), sizes('jison-json.js')),
    // The example's parser and its hand-written lexer against Jison's parser
    // with the lexer it generates.
    row('JSON with lexer', sizes('example-json/parser.js', 'example-json/json.js'), sizes('jison-json-text.js')),
  ];
}

function parent(o) {
  if (o.build) require('./build.js').build();
  require('./workloads.js').ensureJsonCache();
  const results = {};
  for (const wl of o.workloads) {
    const tools = PLAN[wl].tools.filter((t) => !o.tools || o.tools.includes(t));
    results[wl] = {};
    for (const t of tools) results[wl][t] = { times: [], rss: 0, error: null };
    for (let round = 0; round < o.rounds; round++) {
      // Rotate the order each round so no tool always runs first or last.
      const order = tools.map((_, i) => tools[(i + round) % tools.length]);
      for (const t of order) {
        const r = results[wl][t];
        if (r.error) continue;
        process.stderr.write(`  ${wl} round ${round + 1}/${o.rounds}: ${t}\n`);
        const s = sample(t, wl, o);
        if (s.error) { r.error = s.error; continue; }
        r.times.push(...s.times);
        r.rss = Math.max(r.rss, s.maxRssKB);
        r.size = s.size;
        r.unit = s.unit;
      }
    }
  }
  report(results, o);
}

function report(results, o) {
  const lines = [];
  const out = (s = '') => lines.push(s);
  out(`Generated-parser benchmark: node ${process.version}, ${require('os').cpus()[0].model}, ` +
      `${o.rounds} rounds x ${o.iters} runs (after ${o.warmup} warm-up runs), medians`);
  const summary = {};
  for (const wl of Object.keys(results)) {
    out();
    out(`${PLAN[wl].title}`);
    out('| tool | median ms | range ms | throughput | vesk is N x faster | peak RSS MB |');
    out('|---|---:|---:|---:|---:|---:|');
    const med = {};
    for (const [t, r] of Object.entries(results[wl])) if (!r.error) med[t] = median(r.times);
    for (const [t, r] of Object.entries(results[wl])) {
      if (r.error) { out(`| ${t} | failed: ${r.error.split('\n')[0]} | | | | |`); continue; }
      const ratio = med.vesk && t !== 'vesk' ? (med[t] / med.vesk).toFixed(2) : '';
      const range = `${Math.min(...r.times).toFixed(1)}-${Math.max(...r.times).toFixed(1)}`;
      out(`| ${t} | ${med[t].toFixed(1)} | ${range} | ${fmtRate(r.size / (med[t] / 1000), r.unit)} | ${ratio} | ${(r.rss / 1024).toFixed(0)} |`);
    }
    summary[wl] = med;
  }
  out();
  out('Generated file sizes (bytes)');
  out('| grammar | vesk | jison | vesk / jison | vesk gzip | jison gzip | gzip vesk / jison |');
  out('|---|---:|---:|---:|---:|---:|---:|');
  const ratio = (a, b) => (a && b ? (a / b).toFixed(2) : '-');
  for (const s of fileSizes()) {
    out(`| ${s.grammar} | ${s.vesk ?? '-'} | ${s.jison ?? '-'} | ${ratio(s.vesk, s.jison)} | ` +
      `${s.veskGz ?? '-'} | ${s.jisonGz ?? '-'} | ${ratio(s.veskGz, s.jisonGz)} |`);
  }
  out();
  out('Targets (same run):');
  const target = (label, wl, peer, need, self = 'vesk') => {
    const m = summary[wl];
    if (!m || !m[self] || !m[peer]) return;
    const x = m[peer] / m[self];
    out(`- ${label}: ${x.toFixed(2)} x (target ${need} x) ${x >= need ? 'met' : 'NOT met'}`);
  };
  target('arith vs the reference driver', 'arith', 'reference', 0.95);
  target('arith vs Jison', 'arith', 'jison', 15);
  target('arith vs Chevrotain', 'arith', 'chevrotain', 3);
  target('JSON tokens vs the reference driver', 'json', 'reference', 0.95);
  target('JSON tokens vs Jison', 'json', 'jison', 15);
  target('JSON tokens vs Chevrotain', 'json', 'chevrotain', 3);
  target('JSON text vs Chevrotain', 'text', 'chevrotain', 3);
  target('JSON text vs JSON.parse', 'text', 'JSON.parse', 0.4);
  const text = lines.join('\n') + '\n';
  process.stdout.write(text);
  if (o.json) fs.writeFileSync(o.json, JSON.stringify({ results, summary, fileSizes: fileSizes() }, null, 1));
}

if (process.argv[2] === '--child') {
  child(process.argv[3], process.argv[4], +process.argv[5], +process.argv[6]);
} else {
  parent(parseArgs(process.argv.slice(2)));
}
