#!/usr/bin/env node
// The Vesk side of the differential test: reads token sequences from standard
// input, one per line (token names separated by blanks), feeds each to the
// generated parser and prints "accept" or "reject" for each line.
//
//   node vesk_harness.js gram.js [keys.json] [--text] < sequences
//
// With --text the parser's grammar has a %lexer block that reads each token
// name as a word, and each line goes to parseText as it stands: the text-level
// path must give the verdicts and parses of the token-level one.
// With keys.json (an object from rule text to key), an accepted line prints
// "accept HASH": the FNV-1a hash of the keys of the rules reduced, in order,
// read from the parser's trace, as bison_harness.c computes it.
// The parser must come from a grammar that ends with the declarations of
// HOOKS below (diff.js appends them), which record what the parser reported.
// One parser object serves every line, so a parser that is not left reusable
// after a rejected input shows up as a disagreement. A line whose parse
// throws prints "throw" and the message: the runtime must never throw on
// tokens that are valid codes, whatever their order.
'use strict';
const fs = require('fs');
const path = require('path');

const HOOKS = `
%syntax_error { this.vxErrors++; }
%parse_accept { this.vxAccepted = true; }
%parse_failure { this.vxFailed = true; }
%stack_overflow { this.vxOverflow = true; }
`;

function run(parserFile, input, keys, text = false) {
  const Parser = require(path.resolve(parserFile));
  let hash = 0;
  const reduce = (line) => {
    if (!line.startsWith('Reduce by rule ')) return;
    const key = keys[line.slice(line.indexOf('[') + 1, line.lastIndexOf(']'))];
    if (key === undefined) throw new Error('no key for ' + line);
    if (key < 0) return;  // a unit rule
    for (let i = 0; i < 4; i++) hash = Math.imul(hash ^ ((key >>> (8 * i)) & 0xff), 16777619) >>> 0;
  };
  const fresh = () => {
    const q = new Parser();
    if (keys) q.trace(reduce);
    return q;
  };
  let p = fresh();
  const lines = input.split('\n');
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const out = [];
  for (const line of lines) {
    p.vxErrors = 0;
    p.vxAccepted = false;
    p.vxFailed = false;
    p.vxOverflow = false;
    hash = 2166136261;
    let verdict;
    try {
      if (text) {
        p.parseText(line);
        const ok = p.vxAccepted && p.vxErrors === 0 && !p.vxFailed && !p.vxOverflow;
        out.push(!ok ? 'reject' : keys ? 'accept ' + hash.toString(16).padStart(8, '0') : 'accept');
        continue;
      }
      let unknown = false;
      for (const name of line.split(/\s+/)) {
        if (name === '') continue;
        const code = /^[A-Z]/.test(name) ? Parser[name] : undefined;
        if (typeof code !== 'number' || code <= 0) {
          unknown = true;
          break;
        }
        p.parse(code, name);
      }
      if (unknown) {
        p.reset();
        verdict = 'reject';
      } else {
        p.parse(0);
        const ok = p.vxAccepted && p.vxErrors === 0 && !p.vxFailed && !p.vxOverflow;
        verdict = !ok ? 'reject' : keys ? 'accept ' + hash.toString(16).padStart(8, '0') : 'accept';
      }
    } catch (e) {
      verdict = 'throw ' + String(e && e.message).split('\n')[0];
      p = fresh();
    }
    out.push(verdict);
  }
  return out;
}

if (require.main === module) {
  const args = process.argv.slice(2).filter((a) => a !== '--text');
  const keys = args[1] ? JSON.parse(fs.readFileSync(args[1], 'utf8')) : null;
  const out = run(args[0], fs.readFileSync(0, 'utf8'), keys, process.argv.includes('--text'));
  process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
}

module.exports = { HOOKS, run };
