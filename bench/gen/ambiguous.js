#!/usr/bin/env node
// A large grammar with conflicts of every kind, for the explanation
// benchmark: a real grammar (Vesk's and Bison's format of the same rules)
// with rules added that make it ambiguous, need two tokens of lookahead, or
// meet in merged LALR(1) states.
//
//   node bench/gen/ambiguous.js BASE.y BASE.bison.y OUT [--groups N] [--hosts a,b,...]
//
// writes OUT.y and OUT.bison.y. Each group adds to one host nonterminal
// (those named by --hosts, else every k-th left-hand side of the base
// grammar, in file order):
//   a binary rule without precedence   h ::= h AMBi h.
//   a prefix and a suffix rule         h ::= PREi h.  h ::= h SUFi.
//   two readings parted by the second token after a reduce
//                                      h ::= LAi pi LBi LCi.  h ::= LAi qi LBi LDi.
//                                      pi ::= LEi.  qi ::= LEi.
//   two contexts that meet in one LALR(1) state
//                                      h ::= MAi ei MCi.  h ::= MAi fi MDi.
//                                      h ::= MBi ei MDi.  h ::= MBi fi MCi.
//                                      ei ::= MEi.  fi ::= MEi.
'use strict';
const fs = require('fs');

function main(argv) {
  const [base, bisonBase, out] = argv;
  let groups = 8;
  const g = argv.indexOf('--groups');
  if (g >= 0) groups = Number(argv[g + 1]);
  const vesk = fs.readFileSync(base, 'utf8');
  const bison = fs.readFileSync(bisonBase, 'utf8');

  // Hosts: left-hand sides that are not the start symbol, spread over the file.
  const lhs = [];
  for (const m of vesk.matchAll(/^([a-z]\w*) ::=/gm)) if (!lhs.includes(m[1])) lhs.push(m[1]);
  const step = Math.floor((lhs.length - 1) / (groups + 1));
  let hosts = [];
  for (let i = 1; i <= groups; i++) hosts.push(lhs[i * step]);
  const h = argv.indexOf('--hosts');
  if (h >= 0) hosts = argv[h + 1].split(',');

  const rules = [];  // [lhs, rhs[]]
  const tokens = [];
  const tok = (name) => (tokens.push(name), name);
  hosts.forEach((h, i) => {
    rules.push([h, [h, tok('AMB' + i), h]]);
    rules.push([h, [tok('PRE' + i), h]]);
    rules.push([h, [h, tok('SUF' + i)]]);
    const [la, lb, lc, ld, le] = ['LA', 'LB', 'LC', 'LD', 'LE'].map((t) => tok(t + i));
    rules.push([h, [la, 'p' + i, lb, lc]], [h, [la, 'q' + i, lb, ld]], ['p' + i, [le]], ['q' + i, [le]]);
    const [ma, mb, mc, md, me] = ['MA', 'MB', 'MC', 'MD', 'ME'].map((t) => tok(t + i));
    rules.push([h, [ma, 'e' + i, mc]], [h, [ma, 'f' + i, md]], [h, [mb, 'e' + i, md]], [h, [mb, 'f' + i, mc]]);
    rules.push(['e' + i, [me]], ['f' + i, [me]]);
  });

  const veskOut = vesk + '\n// Added for the explanation benchmark.\n' +
    rules.map(([l, r]) => `${l} ::= ${r.join(' ')}.`).join('\n') + '\n';
  const cut = bison.indexOf('\n%%\n');
  const bisonOut = bison.slice(0, cut) + '\n%token ' + tokens.join(' ') + bison.slice(cut) + '\n' +
    rules.map(([l, r]) => `${l}: ${r.join(' ')};`).join('\n') + '\n';
  fs.writeFileSync(out + '.y', veskOut);
  fs.writeFileSync(out + '.bison.y', bisonOut);
  console.log(`${out}.y: ${rules.length} rules added on ${hosts.join(', ')}`);
}

main(process.argv.slice(2));
