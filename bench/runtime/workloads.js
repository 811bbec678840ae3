// Loads the benchmark's workloads, generating them once into bench/out/ (they
// are deterministic, so the cache only saves time) and checking every result
// against the reference.
'use strict';

const fs = require('fs');
const path = require('path');
const util = require('util');
const data = require('./data.js');

const OUT = path.join(__dirname, '..', 'out');
const JSON_TEXT = path.join(OUT, 'workload-json.txt');
const JSON_TOKENS = path.join(OUT, 'workload-json-tokens.json');

// Writes the JSON text and its tokens to the cache unless they are there.
function ensureJsonCache() {
  if (fs.existsSync(JSON_TEXT) && fs.existsSync(JSON_TOKENS)) return;
  fs.mkdirSync(OUT, { recursive: true });
  const w = data.makeJson();
  fs.writeFileSync(JSON_TOKENS, JSON.stringify({
    kinds: Buffer.from(w.kinds).toString('base64'), values: w.values,
  }));
  fs.writeFileSync(JSON_TEXT, w.text);
}

const loaders = {
  // One million arithmetic tokens and their exact value.
  arith() {
    const w = data.makeArith();
    w.unit = 'tokens';
    w.size = w.count;
    w.check = (v) => {
      if (v !== w.expected) throw new Error(`arithmetic result ${v}, expected ${w.expected}`);
    };
    return w;
  },
  // The JSON document as tokens with decoded values.
  json() {
    ensureJsonCache();
    const t = JSON.parse(fs.readFileSync(JSON_TOKENS, 'utf8'));
    const w = { kinds: new Uint8Array(Buffer.from(t.kinds, 'base64')), values: t.values };
    w.count = w.kinds.length;
    w.unit = 'tokens';
    w.size = w.count;
    const text = fs.readFileSync(JSON_TEXT, 'utf8');
    w.expected = JSON.parse(text);
    w.check = (v) => {
      if (!util.isDeepStrictEqual(v, w.expected)) throw new Error('JSON result differs from JSON.parse');
    };
    return w;
  },
  // The JSON document as text, end to end.
  text() {
    ensureJsonCache();
    const w = { text: fs.readFileSync(JSON_TEXT, 'utf8') };
    w.bytes = Buffer.byteLength(w.text);
    w.unit = 'bytes';
    w.size = w.bytes;
    w.expected = JSON.parse(w.text);
    w.check = (v) => {
      if (!util.isDeepStrictEqual(v, w.expected)) throw new Error('JSON result differs from JSON.parse');
    };
    return w;
  },
};

module.exports = { loaders, ensureJsonCache, OUT };
