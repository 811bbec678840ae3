// The two driver templates: fifteen separator lines each, and the same
// runtime; they differ only in the header comment and the export lines.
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

test('the ES module template differs only in its header and exports', () => {
  // Drops the header comment and everything from the exports on.
  const body = (lines) => {
    const from = lines.indexOf('*/') + 1;
    const to = lines.indexOf('return Parse;');
    return lines.slice(from, to);
  };
  assert.deepEqual(body(read('esm')), body(read('cjs')));
});
