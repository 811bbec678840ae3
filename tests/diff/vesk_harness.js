#!/usr/bin/env node
// The Vesk side of the differential test: reads token sequences from standard
// input, one per line (token names separated by blanks), feeds each to the
// generated parser and prints "accept" or "reject" for each line.
//
//   node vesk_harness.js gram.js < sequences
//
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

function run(parserFile, input) {
  const Parser = require(path.resolve(parserFile));
  let p = new Parser();
  const lines = input.split('\n');
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const out = [];
  for (const line of lines) {
    p.vxErrors = 0;
    p.vxAccepted = false;
    p.vxFailed = false;
    p.vxOverflow = false;
    let verdict;
    try {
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
        verdict = ok ? 'accept' : 'reject';
      }
    } catch (e) {
      verdict = 'throw ' + String(e && e.message).split('\n')[0];
      p = new Parser();
    }
    out.push(verdict);
  }
  return out;
}

if (require.main === module) {
  const out = run(process.argv[2], fs.readFileSync(0, 'utf8'));
  process.stdout.write(out.join('\n') + (out.length ? '\n' : ''));
}

module.exports = { HOOKS, run };
