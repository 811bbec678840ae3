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

const SINGLE = {
  '+': Calc.PLUS, '-': Calc.MINUS, '*': Calc.TIMES, '/': Calc.DIVIDE,
  '%': Calc.MOD, '^': Calc.POW, '(': Calc.LPAREN, ')': Calc.RPAREN,
  '=': Calc.ASSIGN, '\n': Calc.NEWLINE,
};

// Cuts the text into tokens: { code, value, line, column, text }.  A final
// NEWLINE is added when the text does not end with one.
function* tokens(text) {
  let line = 1;
  let lineStart = 0;
  let i = 0;
  const re = /[ \t\r]+|(\d+(?:\.\d*)?(?:[eE][+-]?\d+)?|\.\d+(?:[eE][+-]?\d+)?)|([A-Za-z_]\w*)|([-+*/%^()=\n])|(.)/y;
  while (i < text.length) {
    re.lastIndex = i;
    const m = re.exec(text);
    const column = i - lineStart + 1;
    i = re.lastIndex;
    if (m[1] !== undefined) {
      yield { code: Calc.NUMBER, value: Number(m[1]), line, column, text: m[1] };
    } else if (m[2] !== undefined) {
      yield { code: Calc.NAME, value: m[2], line, column, text: m[2] };
    } else if (m[3] !== undefined) {
      yield { code: SINGLE[m[3]], value: m[3], line, column, text: m[3] };
      if (m[3] === '\n') {
        line++;
        lineStart = i;
      }
    } else if (m[4] !== undefined) {
      yield { code: -1, value: m[4], line, column, text: m[4] };
    }
  }
  if (text.length === 0 || text[text.length - 1] !== '\n') {
    yield { code: Calc.NEWLINE, value: '\n', line, column: i - lineStart + 1, text: '\n' };
  }
}

// One run of the calculator over a text.  Returns one entry per result
// or error, in input order: { value } or { error }.  With repair, a syntax
// error is mended by inserting or deleting tokens, the error says how, and
// the mended line gives its result too.
function evaluate(text, vars = new Map(), { repair = false } = {}) {
  const output = [];
  let current = null;
  let badLine = 0;
  const fail = (message) => {
    output.push({ error: message });
    badLine = current.line;
  };
  const session = {
    vars,
    result(value) {
      if (badLine !== current.line) output.push({ value });
    },
    lookup(name) {
      if (!vars.has(name)) fail(`line ${current.line}: unknown variable ${name}`);
      return vars.get(name);
    },
    syntaxError(code, value) {
      if (parser.lastRepair !== null && parser.lastRepair.length > 0) {
        // The parser has read a few tokens further: the error's own place
        // is its location.
        const at = parser.yylloc.start;
        const what = code === Calc.NEWLINE || code === 0 ? 'end of line' : `'${value}'`;
        const edits = parser.lastRepair.map((e) => `${e.kind === 'insert' ? 'inserted' : 'deleted'} ${NAMES[e.token]}`);
        output.push({ error: `line ${at.line}, column ${at.column}: syntax error at ${what}, ${edits.join(', ')}` });
        return;
      }
      const what = current.code === Calc.NEWLINE ? 'end of line' : `'${current.text}'`;
      fail(`line ${current.line}, column ${current.column}: syntax error at ${what}`);
    },
  };
  const parser = new Calc();
  if (repair) parser.repair(true);
  for (const tok of tokens(text)) {
    current = tok;
    if (tok.code < 0) {
      fail(`line ${tok.line}, column ${tok.column}: unexpected character '${tok.text}'`);
      continue;
    }
    const location = { start: { line: tok.line, column: tok.column }, end: { line: tok.line, column: tok.column + tok.text.length } };
    parser.yylloc = location;
    parser.parse(tok.code, tok.value, session, location);
  }
  parser.parse(0, undefined, session);
  return output;
}

// How a repair message names each token.
const NAMES = {
  PLUS: "'+'", MINUS: "'-'", TIMES: "'*'", DIVIDE: "'/'", MOD: "'%'", POW: "'^'",
  LPAREN: "'('", RPAREN: "')'", ASSIGN: "'='", NEWLINE: 'a line end', NUMBER: 'a number', NAME: 'a name',
};

module.exports = { evaluate, tokens };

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
