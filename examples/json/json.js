// A JSON reader built on the generated parser: parse(text) returns the same
// value as JSON.parse(text), and throws a SyntaxError that gives the line,
// column and offset of the first fault.
//
// The parser comes from parser.y:  vesk examples/json/parser.y
'use strict';

const JsonParser = require('./parser.js');

const PUNCT = {
  '{': JsonParser.LBRACE, '}': JsonParser.RBRACE, '[': JsonParser.LBRACKET,
  ']': JsonParser.RBRACKET, ':': JsonParser.COLON, ',': JsonParser.COMMA,
};
const WORDS = { true: JsonParser.TRUE, false: JsonParser.FALSE, null: JsonParser.NULL };
const ESCAPES = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' };
const NUMBER = /-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?/y;
const PLAIN = /[^"\\\u0000-\u001f]*/y;

class Lexer {
  constructor(text) {
    this.text = text;
    this.pos = 0;      // where the next token is looked for
    this.start = 0;    // where the current token starts
  }

  // A SyntaxError at the current token (or at `at`).
  error(message, at = this.start) {
    let line = 1;
    let lineStart = 0;
    for (let i = 0; i < at; i++) {
      if (this.text.charCodeAt(i) === 10) {
        line++;
        lineStart = i + 1;
      }
    }
    const err = new SyntaxError(`${message} at line ${line}, column ${at - lineStart + 1} (offset ${at})`);
    err.offset = at;
    err.line = line;
    err.column = at - lineStart + 1;
    return err;
  }

  // The text of the current token, quoted.
  describe() {
    return `'${this.text.slice(this.start, Math.max(this.pos, this.start + 1))}'`;
  }

  // The code of the next token (0 at the end), leaving its value in this.value.
  next() {
    const text = this.text;
    let i = this.pos;
    for (;;) {
      const c = text.charCodeAt(i);
      if (c !== 32 && c !== 9 && c !== 10 && c !== 13) break;
      i++;
    }
    this.start = i;
    if (i >= text.length) {
      this.pos = i;
      this.value = undefined;
      return 0;
    }
    const ch = text[i];
    if (PUNCT[ch] !== undefined) {
      this.pos = i + 1;
      this.value = ch;
      return PUNCT[ch];
    }
    if (ch === '"') return this.string(i + 1);
    NUMBER.lastIndex = i;
    const m = NUMBER.exec(text);
    if (m !== null) {
      this.pos = NUMBER.lastIndex;
      this.value = Number(m[0]);
      return JsonParser.NUMBER;
    }
    const word = /[a-z]+/y;
    word.lastIndex = i;
    const w = word.exec(text);
    if (w !== null && Object.prototype.hasOwnProperty.call(WORDS, w[0])) {
      this.pos = word.lastIndex;
      this.value = w[0];
      return WORDS[w[0]];
    }
    throw this.error(`Unexpected character '${ch}'`, i);
  }

  string(i) {
    const text = this.text;
    let out = '';
    for (;;) {
      PLAIN.lastIndex = i;
      out += PLAIN.exec(text)[0];
      i = PLAIN.lastIndex;
      if (i >= text.length) throw this.error('Unterminated string');
      const ch = text[i];
      if (ch === '"') break;
      if (ch !== '\\') throw this.error('Control character in string', i);
      const e = text[i + 1];
      if (e === 'u') {
        const hex = text.slice(i + 2, i + 6);
        if (!/^[0-9a-fA-F]{4}$/.test(hex)) throw this.error('Bad \\u escape', i);
        out += String.fromCharCode(parseInt(hex, 16));
        i += 6;
      } else if (e !== undefined && ESCAPES[e] !== undefined) {
        out += ESCAPES[e];
        i += 2;
      } else {
        throw this.error('Bad escape', i);
      }
    }
    this.pos = i + 1;
    this.value = out;
    return JsonParser.STRING;
  }
}

const parser = new JsonParser();

// Parses a JSON text into a JavaScript value.
function parse(text) {
  const lexer = new Lexer(String(text));
  try {
    for (;;) {
      const code = lexer.next();
      const result = parser.parse(code, lexer.value, lexer);
      if (code === 0) return result;
    }
  } catch (e) {
    parser.reset();
    throw e;
  }
}

module.exports = { parse, Lexer };

if (require.main === module) {
  const text = process.argv.length > 2 ? process.argv[2] : require('fs').readFileSync(0, 'utf8');
  try {
    console.log(JSON.stringify(parse(text), null, 2));
  } catch (e) {
    console.error('json: ' + e.message);
    process.exitCode = 1;
  }
}
