// Every parser generated from the grammars of the golden cases and of the
// examples is valid JavaScript, with both driver templates and with and
// without line directives; so are the parser files the golden cases expect.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { SOURCE_DIR, TEMPLATES, tempDir, runVesk, nodeCheck } = require('./helpers');

const GOLDEN = path.join(SOURCE_DIR, 'tests', 'golden');
const EXAMPLES = path.join(SOURCE_DIR, 'examples');

function subdirs(dir) {
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir).map((n) => path.join(dir, n)).filter((p) => fs.statSync(p).isDirectory()).sort();
}

// The grammar files of a case or example directory.
function grammars(dir) {
  return fs.readdirSync(dir).filter((n) => n.endsWith('.y')).map((n) => path.join(dir, n));
}

// Generates a grammar's parser with each template and flag set and checks
// each file that vesk writes.  Grammars that vesk refuses write nothing.
function checkGrammar(y) {
  const problems = [];
  for (const [kind, template] of Object.entries(TEMPLATES)) {
    for (const flags of [[], ['-l']]) {
      const work = tempDir('check');
      const base = path.basename(y);
      fs.copyFileSync(y, path.join(work, base));
      runVesk([...flags, '-q', `-T${template}`, base], work);
      const js = path.join(work, base.replace(/\.[^.]*$/, '') + '.js');
      if (fs.existsSync(js)) {
        const r = nodeCheck(js, kind === 'esm');
        if (!r.ok) problems.push(`${y} (${kind} ${flags.join(' ')}):\n${r.stderr}`);
      }
      fs.rmSync(work, { recursive: true, force: true });
    }
  }
  return problems;
}

test('parsers of the golden cases pass node --check', () => {
  const problems = [];
  let checked = 0;
  for (const dir of subdirs(GOLDEN)) {
    for (const y of grammars(dir)) {
      problems.push(...checkGrammar(y));
      checked++;
    }
    const expect = path.join(dir, 'expect');
    if (fs.existsSync(expect)) {
      for (const n of fs.readdirSync(expect).filter((f) => f.endsWith('.js'))) {
        const r = nodeCheck(path.join(expect, n));
        if (!r.ok) problems.push(`${path.join(expect, n)}:\n${r.stderr}`);
      }
    }
  }
  assert.deepEqual(problems, []);
  assert.ok(checked > 0, 'no golden grammar found');
});

test('parsers of the examples pass node --check', () => {
  const problems = [];
  for (const dir of subdirs(EXAMPLES)) {
    for (const y of grammars(dir)) problems.push(...checkGrammar(y));
  }
  assert.deepEqual(problems, []);
});
