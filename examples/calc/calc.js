#!/usr/bin/env node
// The calculator: evaluates each line of its arguments (or of standard
// input when there are none) and prints one result per line.
//
//   node examples/calc/calc.js "2*(3+4)"          prints 14
//   node examples/calc/calc.js "x = 2^10" "x - 24"  prints 1024 and 1000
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
// or error, in input order: { value } or { error }.
function evaluate(text, vars = new Map()) {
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
    syntaxError() {
      const what = current.code === Calc.NEWLINE ? 'end of line' : `'${current.text}'`;
      fail(`line ${current.line}, column ${current.column}: syntax error at ${what}`);
    },
  };
  const parser = new Calc();
  for (const tok of tokens(text)) {
    current = tok;
    if (tok.code < 0) {
      fail(`line ${tok.line}, column ${tok.column}: unexpected character '${tok.text}'`);
      continue;
    }
    parser.parse(tok.code, tok.value, session);
  }
  parser.parse(0, undefined, session);
  return output;
}

module.exports = { evaluate, tokens };

if (require.main === module) {
  const args = process.argv.slice(2);
  const text = args.length > 0 ? args.join('\n') : require('fs').readFileSync(0, 'utf8');
  let failed = false;
  for (const entry of evaluate(text)) {
    if (entry.error === undefined) {
      console.log(String(entry.value));
    } else {
      console.error('calc: ' + entry.error);
      failed = true;
    }
  }
  process.exitCode = failed ? 1 : 0;
}
