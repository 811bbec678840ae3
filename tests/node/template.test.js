// The two driver templates (the ES module one is made from the CommonJS one
// by the build): fifteen separator lines each, and the ES module exports;
// and what a loaded parser keeps of its tables.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { TEMPLATES, generate } = require('./helpers');

const read = (kind) => fs.readFileSync(TEMPLATES[kind], 'utf8').split('\n');

// After the last separator, the %code: the CommonJS template then closes
// the function that holds the %include code and the %code; a module's top
// level is that scope already.
test('each template has fifteen separator lines and the right end after the last', () => {
  const after = { cjs: ['return Parse;', '})();'], esm: [] };
  for (const kind of Object.keys(TEMPLATES)) {
    const lines = read(kind);
    const seps = lines.map((l, i) => (l.startsWith('%%') ? i : -1)).filter((i) => i >= 0);
    assert.equal(seps.length, 15, kind);
    assert.deepEqual(lines.slice(seps[14] + 1).filter(Boolean), after[kind], kind);
  }
});

test('the ES module template exports the parser and nothing else differs', () => {
  const esm = read('esm');
  const cjs = read('cjs');
  assert.ok(esm.includes('export default Parse;'));
  assert.ok(!esm.some((l) => l.includes('module.exports')));
  // One line fewer opening the scope of the %include code, one fewer in the
  // exports and their comment, two fewer closing that scope.
  assert.equal(esm.length, cjs.length - 4);
});

// The tables as the generator writes them are converted to typed arrays at
// load time; then nothing may hold the texts. A heap snapshot of a process
// that loaded a parser shows every property still reachable.
test('a loaded parser keeps none of the table texts it was set up from', () => {
  const g = generate('%name Calc\nprog ::= list.\nlist ::= .\nlist ::= list ITEM.\n');
  const script = `
    const v8 = require('v8');
    const P = require(${JSON.stringify(g.js)});
    new P().parse(P.ITEM);
    const snap = JSON.parse(require('fs').readFileSync(v8.writeHeapSnapshot(${JSON.stringify(path.join(g.dir, 'heap.heapsnapshot'))}), 'utf8'));
    const width = snap.snapshot.meta.edge_fields.length;
    const types = snap.snapshot.meta.edge_types[0];
    const held = new Set();
    for (let i = 0; i < snap.edges.length; i += width) {
      if (types[snap.edges[i]] === 'property') held.add(snap.strings[snap.edges[i + 1]]);
    }
    console.log(JSON.stringify(['yy_action', 'yy_lookahead', 'yy_default', 'yy_shift_ofst', 'parse'].filter((n) => held.has(n))));
  `;
  const r = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  // The parser's own methods are there (the snapshot sees properties), the
  // table texts are not.
  assert.deepEqual(JSON.parse(r.stdout), ['parse']);
});
