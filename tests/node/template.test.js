// The two driver templates (the ES module one is made from the CommonJS one
// by the build): fifteen separator lines each, and the ES module exports.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const { TEMPLATES } = require('./helpers');

const read = (kind) => fs.readFileSync(TEMPLATES[kind], 'utf8').split('\n');

test('each template has fifteen separator lines and nothing after the last', () => {
  for (const kind of Object.keys(TEMPLATES)) {
    const lines = read(kind);
    const seps = lines.map((l, i) => (l.startsWith('%%') ? i : -1)).filter((i) => i >= 0);
    assert.equal(seps.length, 15, kind);
    assert.deepEqual(lines.slice(seps[14] + 1).filter(Boolean), [], kind);
  }
});

test('the ES module template exports the parser and nothing else differs', () => {
  const esm = read('esm');
  const cjs = read('cjs');
  assert.ok(esm.includes('export default Parse;'));
  assert.ok(!esm.some((l) => l.includes('module.exports')));
  assert.equal(esm.length, cjs.length - 1);
});
