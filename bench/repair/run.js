#!/usr/bin/env node
// Automatic repair measured on inputs with one to three random token edits:
// the calculator, JSON, the query example and ANSI C (tests/grammars/c99.y).
//
//   node bench/repair/run.js [--inputs N] [--seed S] [--steps B]
//
// Each grammar is used without its code (rules, precedences, fallbacks,
// wildcard, token classes and error rules kept) and with a %syntax_error
// that counts, so that only the parser's own work is measured. Inputs are
// random sentences of the grammar (20 to 60 tokens) with 1 to 3 edits, each
// the insertion of a random terminal or the deletion of a token, kept only
// when the parser refuses the result. For each input:
//   - a parser with repair on (p.repair(true, { steps })) reports its edits;
//     the repair "restores" when every error was repaired within the bound,
//     the edits applied to the input parse without error, and they cost no
//     more than the edits that were made (the same edits or others of the
//     same cost; a cheaper repair is counted apart);
//   - the errors it reports (%syntax_error calls) against those of the same
//     parser with repair off: yacc-style recovery (error rules where the
//     grammar has them, else the token dropped; three tokens to shift
//     before the next report);
//   - the time of the search and the replay, per error (the parse of the
//     input with repair on, less the same parser's parse of the original
//     sentence, over the errors).
// It also prints what repair on costs on valid input: a repair-on parser
// checks every token before it reduces for it.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { tokenize, preprocess, readGrammar } = require('../../tests/diff/grammar');
const { rng, derive } = require('../../tests/diff/sentences');

const ROOT = path.join(__dirname, '..', '..');
const GRAMMARS = {
  calc: path.join(ROOT, 'examples', 'calc', 'parser.y'),
  json: path.join(ROOT, 'examples', 'json', 'parser.y'),
  query: path.join(ROOT, 'examples', 'query', 'parser.y'),
  c99: path.join(ROOT, 'tests', 'grammars', 'c99.y'),
};

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
}
const INPUTS = option('--inputs', 300);
const SEED = option('--seed', 1);
const STEPS = option('--steps', 3000);

function vesk() {
  if (process.env.VESK) return path.resolve(process.env.VESK);
  for (const dir of ['build-bench', 'build']) {
    const bin = path.join(ROOT, dir, 'vesk');
    if (fs.existsSync(bin)) return bin;
  }
  throw new Error('no vesk: set VESK or build it in build-bench/');
}

// The grammar without its code: each token of the grammar file kept except
// code blocks, labels and the declarations that carry code or types.
const KEPT = new Set(['left', 'right', 'nonassoc', 'fallback', 'wildcard', 'token_class', 'start_symbol']);
function stripped(text) {
  const toks = tokenize(preprocess(text)).map((t) => t.text);
  const out = [];
  for (let k = 0; k < toks.length; k++) {
    const t = toks[k];
    if (t === '%') {
      const kw = toks[++k];
      if (KEPT.has(kw)) {
        out.push('\n%' + kw);
        if (kw === 'start_symbol') out.push(toks[++k]);
      } else {
        k += kw === 'type' || kw === 'destructor' ? 2 : 1;
      }
      continue;
    }
    if (t[0] === '{') continue;
    if (t === '(' && toks[k + 2] === ')') {
      k += 2;
      continue;
    }
    out.push(t === '.' ? '.\n' : t);
  }
  return out.join(' ') + '\n%syntax_error { this.yyextra.errors++; if (this.lastRepair !== null && this.lastRepair.length === 0) this.yyextra.unrepaired++; }\n%stack_size 0\n';
}

function build(name, file, dir) {
  const y = path.join(dir, `${name}.y`);
  fs.writeFileSync(y, stripped(fs.readFileSync(file, 'utf8')));
  const r = spawnSync(vesk(), ['-q', `${name}.y`], { cwd: dir, encoding: 'utf8' });
  if (!fs.existsSync(path.join(dir, `${name}.js`))) throw new Error(`vesk ${name}.y: ${r.stderr}`);
  return require(path.join(dir, `${name}.js`));
}

// Feeds token names, each with its index as location offset; the end of
// input is added. Returns the parser and the errors reported.
function feed(P, names, repair) {
  const p = new P();
  p.repair(repair, { steps: STEPS });
  const s = { errors: 0, unrepaired: 0 };
  const at = (i) => ({ start: { offset: i, line: 1, column: i + 1 }, end: { offset: i, line: 1, column: i + 1 } });
  names.forEach((n, i) => p.parse(P[n], undefined, s, at(i)));
  p.parse(0, undefined, s, at(names.length));
  return { p, errors: s.errors, unrepaired: s.unrepaired };
}

function applyEdits(names, edits) {
  const out = [];
  for (let i = 0; i <= names.length; i++) {
    let deleted = false;
    for (const e of edits) {
      if (e.location.start.offset !== i) continue;
      if (e.kind === 'insert') out.push(e.token);
      else deleted = true;
    }
    if (!deleted && i < names.length) out.push(names[i]);
  }
  return out;
}

function time(fn, rounds) {
  const t0 = process.hrtime.bigint();
  for (let r = 0; r < rounds; r++) fn();
  return Number(process.hrtime.bigint() - t0) / 1e6 / rounds;
}

function measure(name, P, g, rand) {
  const terminals = g.terminals.flatMap((t) => (typeof t === 'string' ? [t] : t.members))
    .filter((t) => typeof P[t] === 'number' && t !== 'error');
  const stat = { inputs: 0, edits: 0, restored: 0, exact: 0, cheaper: 0, costlier: 0, unrepaired: 0,
    errorsRepair: 0, errorsYacc: 0, cascadeRepair: 0, cascadeYacc: 0, bounded: 0, ms: 0, errorsTimed: 0 };
  let tries = 0;
  while (stat.inputs < INPUTS && tries++ < INPUTS * 50) {
    const sentence = derive(g, rand, 20 + Math.floor(rand() * 41));
    if (sentence.length < 5 || feed(P, sentence, false).errors > 0) continue;
    const k = 1 + Math.floor(rand() * 3);
    const input = sentence.slice();
    for (let e = 0; e < k; e++) {
      if (rand() < 0.5) input.splice(Math.floor(rand() * (input.length + 1)), 0, terminals[Math.floor(rand() * terminals.length)]);
      else input.splice(Math.floor(rand() * input.length), 1);
    }
    const yacc = feed(P, input, false).errors;
    if (yacc === 0) continue;
    stat.inputs++;
    stat.edits += k;
    stat.errorsYacc += yacc;
    const { p, errors, unrepaired } = feed(P, input, true);
    if (unrepaired > 0) stat.bounded++;
    if (unrepaired > 0 && process.env.SHOW_UNREPAIRED) console.error(`${name}: no repair: ${input.join(" ")}`);
    stat.errorsRepair += errors;
    // More reports than edits made: a cascade.
    if (errors > k) stat.cascadeRepair++;
    if (yacc > k) stat.cascadeYacc++;
    const cost = p.repairs.length;
    const mended = applyEdits(input, p.repairs);
    const clean = feed(P, mended, false).errors === 0;
    if (!clean) stat.unrepaired++;
    if (!clean && unrepaired === 0) console.error(`${name}: repaired but refused: ${input.join(' ')} => ${mended.join(' ')}`);
    else if (cost < k) stat.cheaper++;
    else if (cost === k) stat.restored++;
    else stat.costlier++;
    if (clean && mended.join(' ') === sentence.join(' ')) stat.exact++;
    const rounds = 5;
    const tRepair = time(() => feed(P, input, true), rounds);
    const tClean = time(() => feed(P, sentence, true), rounds);
    stat.ms += Math.max(0, tRepair - tClean);
    stat.errorsTimed += errors;
  }
  return stat;
}

// Tokens per second of a parser on the valid sentences, repair off and on.
function throughput(P, g, rand) {
  const sentences = [];
  while (sentences.length < 200) {
    const s = derive(g, rand, 40 + Math.floor(rand() * 41));
    if (feed(P, s, false).errors === 0) sentences.push(s);
  }
  const tokens = sentences.reduce((n, s) => n + s.length + 1, 0);
  const codes = sentences.map((s) => s.map((n) => P[n]));
  const run = (repair) => {
    const p = new P();
    p.repair(repair);
    const s = { errors: 0 };
    for (const c of codes) {
      for (const x of c) p.parse(x, undefined, s);
      p.parse(0, undefined, s);
    }
  };
  // Each measurement feeds about 300,000 tokens; the first rounds warm up.
  const reps = Math.ceil(300000 / tokens);
  const ms = { off: [], on: [] };
  for (let r = 0; r < 9; r++) {
    ms.off.push(time(() => run(false), reps));
    ms.on.push(time(() => run(true), reps));
  }
  const median = (a) => a.slice(3).sort((x, y) => x - y)[(a.length - 3) >> 1];
  return { off: tokens / median(ms.off) * 1000, on: tokens / median(ms.on) * 1000 };
}

const pct = (a, b) => (b === 0 ? '-' : `${(100 * a / b).toFixed(1)} %`);
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vesk-repair-bench-'));
console.log(`repair benchmark: ${INPUTS} inputs per grammar, seed ${SEED}, step bound ${STEPS}, vesk ${vesk()}\n`);
console.log('| grammar | inputs | edits/input | restored (equal cost) | same tokens | cheaper | costlier | not repaired (of which: none within the bound) | errors/input, repair | errors/input, yacc-style | more errors than edits, repair | same, yacc-style | ms per error | tokens/s off | tokens/s on |');
console.log('|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|');
for (const [name, file] of Object.entries(GRAMMARS)) {
  const P = build(name, file, dir);
  // The sentences come from the rules without the error symbol.
  const rules = stripped(fs.readFileSync(file, 'utf8')).split('\n').filter((l) => !/(^|\s)error(\s|$)/.test(l));
  const g = readGrammar(rules.join('\n'), name);
  const s = measure(name, P, g, rng(SEED));
  const t = throughput(P, g, rng(SEED + 1));
  console.log(`| ${name} | ${s.inputs} | ${(s.edits / s.inputs).toFixed(2)} | ${pct(s.restored, s.inputs)} | ${pct(s.exact, s.inputs)} | ` +
    `${pct(s.cheaper, s.inputs)} | ${pct(s.costlier, s.inputs)} | ${pct(s.unrepaired, s.inputs)} (${pct(s.bounded, s.inputs)}) | ` +
    `${(s.errorsRepair / s.inputs).toFixed(2)} | ${(s.errorsYacc / s.inputs).toFixed(2)} | ` +
    `${pct(s.cascadeRepair, s.inputs)} | ${pct(s.cascadeYacc, s.inputs)} | ` +
    `${(s.ms / Math.max(1, s.errorsTimed)).toFixed(3)} | ${(t.off / 1e6).toFixed(2)} M | ${(t.on / 1e6).toFixed(2)} M |`);
}
fs.rmSync(dir, { recursive: true, force: true });
