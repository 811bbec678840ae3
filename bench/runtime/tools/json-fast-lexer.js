// A faster lexer for the JSON example's parser, kept in the benchmark as a
// measured proposal for examples/json/json.js: the same tokens, values and
// error messages, but scanning with charCodeAt instead of regular
// expressions, slicing strings without escapes in one piece and matching
// true/false/null without building a regular expression per token. The
// benchmark row "vesk+fast lexer" runs it with the example's generated
// parser; the targets are judged on the example's own lexer.
'use strict';

const path = require('path');

const JsonParser = require(path.join(__dirname, '..', '..', 'out', 'example-json', 'parser.js'));
const T_LBRACE = JsonParser.LBRACE, T_RBRACE = JsonParser.RBRACE, T_LBRACKET = JsonParser.LBRACKET,
  T_RBRACKET = JsonParser.RBRACKET, T_COLON = JsonParser.COLON, T_COMMA = JsonParser.COMMA,
  T_STRING = JsonParser.STRING, T_NUMBER = JsonParser.NUMBER, T_TRUE = JsonParser.TRUE,
  T_FALSE = JsonParser.FALSE, T_NULL = JsonParser.NULL;
const PUNCT = new Int32Array(128);
PUNCT[123] = T_LBRACE; PUNCT[125] = T_RBRACE; PUNCT[91] = T_LBRACKET; PUNCT[93] = T_RBRACKET;
PUNCT[58] = T_COLON; PUNCT[44] = T_COMMA;
const ESC = { 34: '"', 92: '\\', 47: '/', 98: '\b', 102: '\f', 110: '\n', 114: '\r', 116: '\t' };

class Lexer {
  constructor(text) { this.text = text; this.pos = 0; this.start = 0; this.value = undefined; }
  error(message, at = this.start) {
    let line = 1, lineStart = 0;
    for (let i = 0; i < at; i++) if (this.text.charCodeAt(i) === 10) { line++; lineStart = i + 1; }
    const err = new SyntaxError(`${message} at line ${line}, column ${at - lineStart + 1} (offset ${at})`);
    err.offset = at; err.line = line; err.column = at - lineStart + 1;
    return err;
  }
  describe() { return `'${this.text.slice(this.start, Math.max(this.pos, this.start + 1))}'`; }
  next() {
    const text = this.text;
    const n = text.length;
    let i = this.pos;
    let c = text.charCodeAt(i);
    while (c === 32 || c === 10 || c === 13 || c === 9) c = text.charCodeAt(++i);
    this.start = i;
    if (i >= n) { this.pos = i; this.value = undefined; return 0; }
    if (c < 128) {
      const p = PUNCT[c];
      if (p !== 0) { this.pos = i + 1; this.value = undefined; return p; }
    }
    if (c === 34) return this.string(i + 1);
    if (c === 45 || (c >= 48 && c <= 57)) return this.number(i);
    if (c === 116 && text.startsWith('true', i)) { this.pos = i + 4; this.value = true; return T_TRUE; }
    if (c === 102 && text.startsWith('false', i)) { this.pos = i + 5; this.value = false; return T_FALSE; }
    if (c === 110 && text.startsWith('null', i)) { this.pos = i + 4; this.value = null; return T_NULL; }
    throw this.error(`Unexpected character '${text[i]}'`, i);
  }
  number(i) {
    const text = this.text;
    const s = i;
    let c = text.charCodeAt(i);
    if (c === 45) c = text.charCodeAt(++i);
    if (c === 48) c = text.charCodeAt(++i);
    else if (c >= 49 && c <= 57) { do c = text.charCodeAt(++i); while (c >= 48 && c <= 57); }
    else throw this.error(`Unexpected character '${text[s]}'`, s);
    if (c === 46) {
      c = text.charCodeAt(++i);
      if (!(c >= 48 && c <= 57)) throw this.error('Bad number', s);
      do c = text.charCodeAt(++i); while (c >= 48 && c <= 57);
    }
    if (c === 101 || c === 69) {
      c = text.charCodeAt(++i);
      if (c === 43 || c === 45) c = text.charCodeAt(++i);
      if (!(c >= 48 && c <= 57)) throw this.error('Bad number', s);
      do c = text.charCodeAt(++i); while (c >= 48 && c <= 57);
    }
    this.pos = i;
    this.value = +text.slice(s, i);
    return T_NUMBER;
  }
  string(i) {
    const text = this.text;
    const n = text.length;
    let from = i;
    let out = '';
    for (;;) {
      let c = text.charCodeAt(i);
      while (c !== 34 && c !== 92 && c >= 32) c = text.charCodeAt(++i);
      if (i >= n) throw this.error('Unterminated string');
      if (c === 34) break;
      if (c !== 92) throw this.error('Control character in string', i);
      out += text.slice(from, i);
      const e = text.charCodeAt(i + 1);
      if (e === 117) {
        const hex = text.slice(i + 2, i + 6);
        if (!/^[0-9a-fA-F]{4}$/.test(hex)) throw this.error('Bad \\u escape', i);
        out += String.fromCharCode(parseInt(hex, 16));
        i += 6;
      } else if (ESC[e] !== undefined) {
        out += ESC[e];
        i += 2;
      } else throw this.error('Bad escape', i);
      from = i;
    }
    this.pos = i + 1;
    this.value = out === '' ? text.slice(from, i) : out + text.slice(from, i);
    return T_STRING;
  }
}
const parser = new JsonParser();
function parse(text) {
  const lexer = new Lexer(String(text));
  try {
    for (;;) {
      const code = lexer.next();
      const result = parser.parse(code, lexer.value, lexer);
      if (code === 0) return result;
    }
  } catch (e) { parser.reset(); throw e; }
}
module.exports = { parse, Lexer };
