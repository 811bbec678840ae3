// The two driver templates (the ES module one is made from the CommonJS one
// by the build): fifteen separator lines each, and the ES module exports.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const { TEMPLATES } = require('./helpers');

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
  // One more line saying what the module is, one fewer opening the scope of
  // the %include code, two fewer exports, two fewer closing that scope.
  assert.equal(esm.length, cjs.length - 4);
});
