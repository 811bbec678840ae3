#!/usr/bin/env node
// Differential test of generated parsers against Bison. For each grammar,
// in Vesk's format and in Bison's, builds the Vesk parser (run in Node by
// vesk_harness.js) and a Bison parser in C (bison_harness.c), feeds both the
// same token sequences (sentences derived from the grammar and mutations of
// them, from sentences.js) and requires the same verdict on every sequence.
// Where the Bison grammar is written by grammar.js, its rules report their
// reductions, and on every accepted sequence both parsers must have reduced
// by the same rules in the same order (the same parse, not only the same
// verdict), unit rules left out (the generator folds their reductions into
// gotos).
// Where the parser must accept the whole language of the grammar (no
// conflicts and no %nonassoc, whose errors cut sentences out), every derived
// sentence must be accepted; elsewhere the derived sentences that both
// reject are counted. The two tools must also count the same conflicts (both
// settle an unresolved conflict alike: shift over reduce, the earlier rule
// over the later).
//
//   node tests/diff/diff.js --vesk BUILD/vesk [--count N] [--seed S]
//                           [--random N] [--seeds LO-HI] [--only NAME[,NAME...]]
//                           [--group c99|grammars|random|synth] [--select GROUP|NAME]
//                           [--flags "-c -r"]
//                           [--keep] [--list]
//
// --seeds takes the random grammars LO to HI only (default 1 to --random),
// so that ctest can run them in several tests at once.
// --flags passes options to the generator (-c: no compression, -r: states in
// construction order): the parsers must agree with Bison all the same.
//
// Grammars: the C grammar (tests/grammars/c99.y with c99.bison.y), every grammar of
// tests/diff/grammars, N small random grammars from random_grammar.js
// (default 40; their Bison forms written by grammar.js), and synthetic
// grammars from bench/gen/synth.js (both forms written by it).
// Exit status: 0 when every grammar agrees, 1 on a disagreement or any other
// failure, 77 when bison or a C compiler is missing (the test is skipped;
// with CI=true that is a failure too).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { readGrammar, toBison, isCyclic, ruleText, ruleKeys } = require('./grammar.js');
const { sequences } = require('./sentences.js');
const { HOOKS } = require('./vesk_harness.js');
const { randomGrammar } = require('./random_grammar.js');

const here = __dirname;
const STACK_LIMIT = 100000;
const root = path.resolve(here, '..', '..');

function parseArgs(argv) {
  const o = { vesk: null, count: 3000, seed: 1, random: 40, seeds: null, only: null, group: null, flags: [], keep: false, list: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--vesk') o.vesk = path.resolve(argv[++i]);
    else if (a === '--count') o.count = Number(argv[++i]);
    else if (a === '--seed') o.seed = Number(argv[++i]);
    else if (a === '--only') o.only = argv[++i].split(',');
    else if (a === '--random') o.random = Number(argv[++i]);
    else if (a === '--seeds') {
      const m = /^(\d+)-(\d+)$/.exec(argv[++i] || '');
      if (!m || Number(m[1]) < 1 || Number(m[1]) > Number(m[2])) throw new Error('--seeds wants LO-HI, 1 <= LO <= HI');
      o.seeds = [Number(m[1]), Number(m[2])];
    }
    else if (a === '--group') o.group = argv[++i];
    else if (a === '--select') o.select = argv[++i];
    else if (a === '--flags') o.flags = argv[++i].split(/\s+/).filter(Boolean);
    else if (a === '--keep') o.keep = true;
    else if (a === '--list') o.list = true;
    else throw new Error('unknown argument ' + a);
  }
  if (!o.vesk && !o.list) throw new Error('--vesk PATH is required');
  return o;
}

// Synthetic grammars: small to large. The generator sometimes makes a
// nonterminal derive itself or nothing at all; these seeds give grammars that
// do neither, so that sequences can run on them (cyclic ones are only
// compared for their conflicts).
const SYNTH = [
  { rules: 40, terminals: 30, seed: 1 },
  { rules: 80, terminals: 40, seed: 3 },
  { rules: 150, terminals: 60, seed: 5 },
  { rules: 400, terminals: 120, seed: 2 },
  { rules: 400, terminals: 120, seed: 4 },  // cyclic: conflicts only
  { rules: 1000, terminals: 200, seed: 10 },
];

// Every case: {name, vesk() -> text, bison() -> text}.
function cases(o) {
  const list = [];
  const shared = path.join(root, 'tests', 'grammars');  // copies of the shared C grammar
  if (fs.existsSync(path.join(shared, 'c99.y'))) {
    list.push({
      name: 'c99',
      group: 'c99',
      vesk: () => fs.readFileSync(path.join(shared, 'c99.y'), 'utf8'),
      bison: () => fs.readFileSync(path.join(shared, 'c99.bison.y'), 'utf8'),
    });
    const c99 = () => fs.readFileSync(path.join(shared, 'c99.y'), 'utf8');
    list.push({ name: 'c99-parses', group: 'c99', reductions: true, vesk: c99,
      bison: () => toBison(readGrammar(c99(), 'c99.y'), { actions: true }) });
  }
  const dir = path.join(here, 'grammars');
  for (const f of fs.readdirSync(dir).sort()) {
    if (!f.endsWith('.y')) continue;
    const text = () => fs.readFileSync(path.join(dir, f), 'utf8');
    list.push({ name: f.replace(/\.y$/, ''), group: 'grammars', reductions: true, vesk: text,
      bison: () => toBison(readGrammar(text(), f), { actions: true }) });
  }
  const [lo, hi] = o.seeds || [1, o.random];
  for (let i = lo; i <= hi; i++) {
    const text = () => randomGrammar(i);
    list.push({ name: `random-${i}`, group: 'random', reductions: true, vesk: text,
      bison: () => toBison(readGrammar(text(), `random-${i}`), { actions: true }) });
  }
  const synthFile = path.join(root, 'bench', 'gen', 'synth.js');
  if (fs.existsSync(synthFile)) {
    const { generate } = require(synthFile);
    for (const s of SYNTH) {
      let made = null;
      const get = () => made || (made = generate(s));
      list.push({ name: `synth-${s.rules}-${s.terminals}-${s.seed}`, group: 'synth', vesk: () => get().vesk, bison: () => get().bison });
    }
  }
  return list;
}

function have(cmd, args) {
  const r = spawnSync(cmd, args, { stdio: 'ignore' });
  return r.status === 0;
}

// Conflicts that Bison reports: shift-reduce plus reduce-reduce.
function bisonConflicts(stderr) {
  let n = 0;
  for (const m of stderr.matchAll(/(\d+) (?:shift\/reduce|reduce\/reduce) conflicts?/g)) n += Number(m[1]);
  return n;
}

function runCase(c, o, log) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `vesk-diff-${c.name}-`));
  const fail = (msg) => {
    log(`${c.name}: FAIL: ${msg}\n  (files kept in ${dir})`);
    return false;
  };
  const vtext = c.vesk();
  const btext = c.bison();
  const g = readGrammar(vtext, c.name);
  // The hooks record what the parser reports. Both parsers get the same
  // stack limit, far beyond the depth of any sequence here: where conflicts
  // were settled for an empty rule, an LR parser can reduce by it forever
  // (hidden left recursion, as in a ::= a b c. b ::= a. a ::= .), and both
  // must then end in an overflow, a rejection, instead of eating memory.
  let text = vtext + '\n' + HOOKS;
  if (/%\s*stack_size/.test(vtext)) throw new Error('the grammar sets its own %stack_size');
  text += `%stack_size ${STACK_LIMIT}\n`;
  fs.writeFileSync(path.join(dir, 'g.y'), text);
  fs.writeFileSync(path.join(dir, 'g.bison.y'), btext);

  const v = spawnSync(o.vesk, [...o.flags, '-q', 'g.y'], { cwd: dir, encoding: 'utf8', timeout: 300000 });
  if (v.error) return fail('cannot run vesk (or it hangs): ' + v.error.message);
  const b = spawnSync('bison', ['-Dapi.token.raw', '-Dparse.error=verbose', '-o', 'g.tab.c', 'g.bison.y'],
    { cwd: dir, encoding: 'utf8' });
  if (b.status !== 0) return fail('bison failed:\n' + b.stderr);
  const expected = bisonConflicts(b.stderr);
  const m = /^(\d+) parsing conflicts\.$/m.exec(v.stderr);
  const got = m ? Number(m[1]) : 0;
  // Bison drops a rule that loses every reduction to conflicts with a
  // warning; this generator reports it as an error. It also reports rules
  // the parser could reduce by forever without input. Nothing else may be
  // said but the notes that help with them.
  const useless = (b.stderr.match(/rule useless in parser due to conflicts/g) || []).length;
  const others = v.stderr.split('\n').filter((l) => l !== '' && !/^\d+ parsing conflicts\.$/.test(l) &&
    !/^(.*?:\d+: )?note: /.test(l) &&
    !/: These rules derive \S+ from itself without input, so the parser can reduce by them forever: /.test(l));
  const unreducible = others.filter((l) => /This rule can not be reduced\./.test(l)).length;
  if (others.length !== unreducible || unreducible !== useless) {
    return fail(`vesk printed:\n${v.stderr}bison printed:\n${b.stderr}`);
  }
  if (got !== expected) return fail(`vesk counts ${got} conflicts, bison ${expected}`);
  const status = got > 0 || unreducible > 0 ? 1 : 0;
  if (v.status !== status) return fail(`vesk exit status ${v.status}, expected ${status}`);
  const loops = /: These rules derive \S+ from itself without input, so the parser can reduce by them forever: /.test(v.stderr);
  if (loops && !fs.existsSync(path.join(dir, 'g.js'))) {
    // The generator refuses a parser that could reduce by such rules for
    // ever (an error of the run writes no file); only the conflicts were
    // compared.
    log(`${c.name}: rules the parser would reduce by forever: refused; conflicts ${got} agree; no sequences run`);
    if (!o.keep) fs.rmSync(dir, { recursive: true, force: true });
    return true;
  }
  if (!fs.existsSync(path.join(dir, 'g.js'))) return fail('vesk wrote no parser');

  const cc = spawnSync('cc', ['-O1', '-w', '-DTAB_FILE="g.tab.c"', `-DYYMAXDEPTH=${STACK_LIMIT}`,
    ...(c.reductions ? ['-DVX_HASH'] : []), '-I', dir, '-o', path.join(dir, 'bparse'),
    path.join(here, 'bison_harness.c')], { cwd: dir, encoding: 'utf8' });
  if (cc.status !== 0) return fail('cc failed:\n' + cc.stderr);

  if (isCyclic(g)) {
    // Both parsers may reduce in a circle for ever on some inputs; only the
    // conflicts were compared.
    log(`${c.name}: cyclic grammar (a nonterminal derives itself): conflicts ${got} agree; no sequences run`);
    if (!o.keep) fs.rmSync(dir, { recursive: true, force: true });
    return true;
  }
  const seqs = sequences(g, { count: o.count, seed: o.seed });
  const input = seqs.map((s) => s.tokens.join(' ')).join('\n') + '\n';
  fs.writeFileSync(path.join(dir, 'seq.txt'), input);
  const big = { cwd: dir, encoding: 'utf8', input, maxBuffer: 1 << 30, timeout: 600000 };
  const bo = spawnSync(path.join(dir, 'bparse'), [], big);
  if (bo.status !== 0) return fail(`the Bison harness failed (${bo.signal || bo.status}):\n` + bo.stderr);
  const hargs = [path.join(here, 'vesk_harness.js'), 'g.js'];
  if (c.reductions) {
    const keys = {};
    const k = ruleKeys(g);
    g.rules.forEach((r, i) => { keys[ruleText(r)] = k[i]; });
    fs.writeFileSync(path.join(dir, 'keys.json'), JSON.stringify(keys));
    hargs.push('keys.json');
  }
  const vo = spawnSync(process.execPath, ['--stack-size=4000', ...hargs], big);
  if (vo.status !== 0) return fail(`the Vesk harness failed (${vo.signal || vo.status}):\n` + vo.stderr);
  const bv = bo.stdout.split('\n');
  const vv = vo.stdout.split('\n');
  // The same grammar with a %lexer block that reads every token name as a
  // word: parseText on the sequences' text must give the same lines.
  const words = g.terminals.filter((t) => /^[A-Z]/.test(t)).map((t) => `  ${t} '${t}'`).join('\n');
  fs.writeFileSync(path.join(dir, 'gt.y'), `${text}%lexer {\n  skip "[ \\t]+"\n${words}\n}\n`);
  const vt = spawnSync(o.vesk, [...o.flags, '-q', 'gt.y'], { cwd: dir, encoding: 'utf8', timeout: 300000 });
  if (vt.status !== v.status || vt.stderr.replace(/^gt\.y:/gm, 'g.y:') !== v.stderr) return fail(`with %lexer vesk said:\n${vt.stderr}`);
  const to = spawnSync(process.execPath, ['--stack-size=4000', hargs[0], 'gt.js', ...hargs.slice(2), '--text'], big);
  if (to.status !== 0) return fail(`the Vesk harness failed on text (${to.signal || to.status}):\n` + to.stderr);
  const tv = to.stdout.split('\n');
  const textBad = vv.findIndex((line, i) => line !== tv[i]);
  if (textBad >= 0) return fail(`text-level #${textBad}: tokens ${vv[textBad]}, text ${tv[textBad]}: ${seqs[textBad].tokens.join(' ')}`.slice(0, 600));
  const exact = got === 0 && !g.levels.some((l) => l.assoc === 'nonassoc');
  let accepted = 0;
  let rejected = 0;
  let derived = 0;
  let cut = 0;
  const bad = [];
  for (let i = 0; i < seqs.length; i++) {
    if (seqs[i].derived) derived++;
    const same = bv[i] === vv[i] && /^(accept|reject)/.test(bv[i]);
    if (same && bv[i].startsWith('accept')) accepted++;
    if (same && bv[i] === 'reject') rejected++;
    if (same && bv[i] === 'reject' && seqs[i].derived) cut++;
    if (!same || (exact && seqs[i].derived && !bv[i].startsWith('accept'))) bad.push(i);
  }
  const summary = `${c.name}${o.flags.length ? ' ' + o.flags.join(' ') : ''}: ${seqs.length} sequences (${derived} derived), ` +
    `${accepted} accepted and ${rejected} rejected by both, ${bad.length} disagreements; ` +
    `conflicts ${got}; ` + (c.reductions ? 'same parses; ' : '') + (exact ? 'whole language accepted' : `${cut} derived sentences cut out by both`);
  if (bad.length > 0) {
    const show = bad.slice(0, 5).map((i) => `  #${i} ${seqs[i].derived ? 'derived' : 'mutated'}: ` +
      `bison ${bv[i]}, vesk ${vv[i]}: ${seqs[i].tokens.join(' ')}`.slice(0, 600));
    return fail(summary + '\n' + show.join('\n'));
  }
  log(summary);
  if (!o.keep) fs.rmSync(dir, { recursive: true, force: true });
  return true;
}

function main() {
  const o = parseArgs(process.argv.slice(2));
  let list = cases(o);
  if (o.list) {
    for (const c of list) console.log(c.name);
    return 0;
  }
  if (o.only) {
    const missing = o.only.filter((n) => !list.some((c) => c.name === n));
    if (missing.length) throw new Error('no such grammar: ' + missing.join(', '));
    list = list.filter((c) => o.only.includes(c.name));
  }
  if (o.group) list = list.filter((c) => c.group === o.group);
  if (o.select) list = list.filter((c) => c.group === o.select || c.name === o.select);
  if (list.length === 0) throw new Error('no grammar selected');
  if (!have('bison', ['--version']) || !have('cc', ['--version'])) {
    // In CI a missing tool is a failure, never a silent skip.
    if (process.env.CI === 'true') {
      console.log('diff.js: bison or cc is missing (required with CI=true)');
      return 1;
    }
    console.log('diff.js: bison or cc is missing: skipped');
    return 77;
  }
  let ok = true;
  for (const c of list) {
    try {
      ok = runCase(c, o, (s) => console.log(s)) && ok;
    } catch (e) {
      console.log(`${c.name}: FAIL: ${e.stack}`);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}

process.exitCode = main();
