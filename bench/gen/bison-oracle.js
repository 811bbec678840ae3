#!/usr/bin/env node
// Bison's unifying counterexamples as an oracle for the explanations: every
// conflict for which `bison -Wcounterexamples` prints one input with two
// derivations ("Example:") should be "the grammar is ambiguous" in
// `vesk -e -p` too. Prints, per grammar, how many conflicts each finds
// ambiguous and each conflict Bison unifies that Vesk does not.
//
//   node bench/gen/bison-oracle.js VESK GRAMMAR.y GRAMMAR.bison.y [--bison-timeout S]
//
// The two files hold the same rules in the two formats. A conflict is named
// by its token, its kind and the right-hand sides of its reduce items (the
// state numbers of the two programs differ), so conflicts that share all
// three are compared by count (Bison's capped by Vesk's number of blocks,
// as Bison reports a conflict once per shift item).
'use strict';
const path = require('path');
const { spawnSync } = require('child_process');

// Vesk's blocks: key -> {ambiguous, total}.
function veskConflicts(text) {
  const out = new Map();
  const byStateToken = new Map();  // "state token" -> key, for blocks of the same cause
  let cur = null;
  const finish = () => {
    if (!cur) return;
    if (cur.key === null && cur.sameAs) cur.key = byStateToken.get(`${cur.state} ${cur.sameAs}`) ?? null;
    if (cur.key !== null) {
      const key = `${cur.token} ${cur.kind} ${cur.key}`;
      byStateToken.set(`${cur.state} ${cur.token}`, cur.key);
      const e = out.get(key) || { ambiguous: 0, total: 0, lines: [] };
      e.total++;
      if (cur.ambiguous) e.ambiguous++;
      e.lines.push(cur.head);
      out.set(key, e);
    }
    cur = null;
  };
  for (const line of text.split('\n')) {
    const h = /^\S+:\d+: (?:conflict|precedence settled the conflict) in state (\d+)(?: \(not in the report\))? on (\S+) \((shift\/reduce|reduce\/reduce|shift\/shift)\): (.*)$/.exec(line);
    if (h) {
      finish();
      cur = { head: line, state: h[1], token: h[2], kind: h[3], ambiguous: h[4] === 'the grammar is ambiguous',
        reduces: [], key: null, sameAs: null };
      continue;
    }
    if (!cur) continue;
    const it = /^  (shift|reduce)\s+\S+ ::= (.*?)\s{3,}rule \d+, line \d+$/.exec(line);
    if (it) {
      if (it[1] === 'reduce') cur.reduces.push(it[2].replace(/\s*\*$/, '').trim());
      if (cur.reduces.length) cur.key = [...cur.reduces].sort().join(' | ');
      continue;
    }
    const same = /^  cause   the same as the conflict on (\S+) above$/.exec(line);
    if (same) cur.sameAs = same[1];
  }
  finish();
  return out;
}

// Bison's counterexamples: key -> {unifying, total}.
function bisonConflicts(text) {
  const out = new Map();
  const blocks = text.split(/\n(?=\S+: warning: (?:shift\/reduce|reduce\/reduce) conflict on token )/);
  for (const b of blocks) {
    const h = /^\S+: warning: (shift\/reduce|reduce\/reduce) conflict on token (\S+) \[-Wcounterexamples\]/.exec(b);
    if (!h) continue;
    const lines = b.split('\n');
    // Each derivation: the segment holding the dot in its deepest line.
    const reduces = [];
    let inReduce = false, dotted = null;
    const flush = () => {
      if (inReduce && dotted !== null) reduces.push(dotted);
      dotted = null;
    };
    for (const l of lines) {
      if (/^  (First |Second )?(reduce|shift) derivation/i.test(l) || /^  (Example|First example|Second example)/.test(l)) {
        flush();
        inReduce = /reduce derivation/i.test(l);
        continue;
      }
      if (!l.includes('•') || !l.includes('↳')) continue;
      const seg = l.split('↳').find((s) => s.includes('•'));
      if (!seg) continue;
      dotted = seg.replace(/^\s*\d+:\s*/, '').replace('•', '').replace(/ε/g, '').trim().replace(/\s+/g, ' ');
    }
    flush();
    if (!reduces.length) continue;
    const token = h[2].replace(/^"|"$/g, '').replace(/^\$end$/, '$');
    const key = `${token} ${h[1]} ${[...reduces].sort().join(' | ')}`;
    const e = out.get(key) || { unifying: 0, total: 0 };
    e.total++;
    if (/\n  Example: /.test(b)) e.unifying++;
    out.set(key, e);
  }
  return out;
}

function compare(vesk, grammar, bisonGrammar, timeout) {
  const dir = path.dirname(path.resolve(grammar));
  const v = spawnSync(vesk, ['-q', '--explain-all', '-p', path.basename(grammar)], { cwd: dir, encoding: 'utf8', maxBuffer: 1 << 28 });
  const b = spawnSync('timeout', [String(timeout), 'bison', '-Wcounterexamples', '-o', '/dev/null', path.basename(bisonGrammar)],
    { cwd: path.dirname(path.resolve(bisonGrammar)), encoding: 'utf8', maxBuffer: 1 << 28 });
  if (b.error || b.status === null) return { error: 'bison did not run' };
  const vs = veskConflicts(v.stderr), bs = bisonConflicts(b.stderr);
  let bisonUnifies = 0, veskAmbiguous = 0;
  const missed = [];
  for (const e of vs.values()) veskAmbiguous += e.ambiguous;
  for (const [key, e] of bs) {
    bisonUnifies += e.unifying;
    // Bison reports a conflict once per shift item: its count is capped by
    // the number of Vesk's blocks with the key.
    const mine = vs.get(key);
    const want = Math.min(e.unifying, mine ? mine.total : 1);
    if (want > (mine ? mine.ambiguous : 0)) missed.push({ key, bison: e.unifying, vesk: mine ? mine.ambiguous : 0,
      head: mine ? mine.lines[0] : '(no block matched)' });
  }
  const limits = (b.stderr.match(/time limit exceeded/g) || []).length;
  return { bisonUnifies, veskAmbiguous, missed, limits, bisonDone: b.status !== 124 };
}

if (require.main === module) {
  const argv = process.argv.slice(2);
  const i = argv.indexOf('--bison-timeout');
  const timeout = i >= 0 ? Number(argv[i + 1]) : 600;
  const r = compare(path.resolve(argv[0]), argv[1], argv[2], timeout);
  if (r.error) {
    console.log(`${argv[1]}: ${r.error}`);
  } else {
    console.log(`${path.basename(argv[1])}: Bison unifies ${r.bisonUnifies}, Vesk finds ${r.veskAmbiguous} ambiguous` +
      `${r.limits ? `; Bison hit its time limit ${r.limits} times` : ''}${r.bisonDone ? '' : '; Bison stopped by timeout'}` +
      `; ${r.missed.length} missed`);
    for (const m of r.missed) console.log(`  missed: ${m.key} (Bison ${m.bison}, Vesk ${m.vesk}): ${m.head}`);
  }
}

module.exports = { compare, veskConflicts, bisonConflicts };
