#!/usr/bin/env node
// The calculator: evaluates each line of its arguments (or of standard
// input when there are none) and prints one result per line.
//
//   node examples/calc/calc.js "2*(3+4)"          prints 14
//   node examples/calc/calc.js "x = 2^10" "x - 24"  prints 1024 and 1000
//   node examples/calc/calc.js --repair "2*(3+4"   mends the line: prints 14
//                                                  and says what it inserted
//
// The parser comes from parser.y:  vesk examples/calc/parser.y
'use strict';

const path = require('path');

function loadParser() {
  try {
    return require(path.join(__dirname, 'parser.js'));
  } catch (e) {
    if (e.code !== 'MODULE_NOT_FOUND') throw e;
    console.error('calc: no parser yet; generate it with: vesk ' +
      path.join(path.relative(process.cwd(), __dirname) || '.', 'parser.y'));
    process.exit(2);
  }
}

const Calc = loadParser();

// One run of the calculator over a text.  Returns one entry per result
// or error, in input order: { value } or { error }.  The text gets a final
// line break when it has none.  With repair, a syntax error is mended by
// inserting or deleting tokens, the error says how, and the mended line
// gives its result too.
function evaluate(text, vars = new Map(), { repair = false } = {}) {
  const output = [];
  let badLine = 0;
  const fail = (line, message) => {
    output.push({ error: message });
    badLine = line;
  };
  const session = {
    vars,
    result(value, at) {
      if (badLine !== at.start.line) output.push({ value });
    },
    lookup(name, at) {
      // A name that a repair inserted has no spelling: it reads as 0, and the
      // repair has said so already.
      if (name === undefined) return 0;
      if (!vars.has(name)) fail(at.start.line, `line ${at.start.line}: unknown variable ${name}`);
      return vars.get(name);
    },
    syntaxError(code, found, at) {
      const where = `line ${at.start.line}, column ${at.start.column}`;
      if (code === Calc.lexError) {
        fail(at.start.line, `${where}: unexpected character '${found}'`);
        return;
      }
      const what = code === Calc.NEWLINE || code === 0 ? 'end of line' : `'${found}'`;
      if (parser.lastRepair !== null && parser.lastRepair.length > 0) {
        const edits = parser.lastRepair.map((e) => `${e.kind === 'insert' ? 'inserted' : 'deleted'} ${NAMES[e.token]}`);
        output.push({ error: `${where}: syntax error at ${what}, ${edits.join(', ')}` });
        return;
      }
      fail(at.start.line, `${where}: syntax error at ${what}`);
    },
  };
  const parser = new Calc();
  if (repair) parser.repair(true);
  parser.parseText(text.endsWith('\n') ? text : text + '\n', session);
  return output;
}

// How a repair message names each token.
const NAMES = {
  PLUS: "'+'", MINUS: "'-'", TIMES: "'*'", DIVIDE: "'/'", MOD: "'%'", POW: "'^'",
  LPAREN: "'('", RPAREN: "')'", ASSIGN: "'='", NEWLINE: 'a line end', NUMBER: 'a number', NAME: 'a name',
};

module.exports = { evaluate };

if (require.main === module) {
  let args = process.argv.slice(2);
  const repair = args[0] === '--repair';
  if (repair) args = args.slice(1);
  const text = args.length > 0 ? args.join('\n') : require('fs').readFileSync(0, 'utf8');
  let failed = false;
  for (const entry of evaluate(text, new Map(), { repair })) {
    if (entry.error === undefined) {
      console.log(String(entry.value));
    } else {
      console.error('calc: ' + entry.error);
      failed = true;
    }
  }
  process.exitCode = failed ? 1 : 0;
}
