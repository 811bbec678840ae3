// A JSON reader built on the generated parser: parse(text) returns the same
// value as JSON.parse(text), and throws a SyntaxError that gives the line,
// column and offset of the first fault.
//
// The parser comes from parser.y:  vesk examples/json/parser.y
//
// The lexer walks the text with charCodeAt, one UTF-16 code unit at a time,
// and cuts numbers and strings out with slice: about twice as fast as
// matching a regular expression per token, which leaves most of the time of
// a parse to the parser and to building the values.
'use strict';

const JsonParser = require('./parser.js');

// The character codes the lexer tests for.
const TAB = 0x09, NEWLINE = 0x0a, RETURN = 0x0d, SPACE = 0x20;
const QUOTE = 0x22, BACKSLASH = 0x5c, PLUS = 0x2b, MINUS = 0x2d, DOT = 0x2e;
const ZERO = 0x30, NINE = 0x39, LOWER_A = 0x61, LOWER_Z = 0x7a, LOWER_E = 0x65, UPPER_E = 0x45;

// The token code of each punctuation character, by character code (0: none).
const PUNCT = new Uint8Array(128);
for (const [ch, code] of [
  ['{', JsonParser.LBRACE], ['}', JsonParser.RBRACE], ['[', JsonParser.LBRACKET],
  [']', JsonParser.RBRACKET], [':', JsonParser.COLON], [',', JsonParser.COMMA],
]) {
  PUNCT[ch.charCodeAt(0)] = code;
}
const ESCAPES = { '"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t' };
const HEX4 = /^[0-9a-fA-F]{4}$/;

// Past the end of the text charCodeAt gives NaN, for which all these are false.
const isSpace = (c) => c === SPACE || c === NEWLINE || c === RETURN || c === TAB;
const isDigit = (c) => c >= ZERO && c <= NINE;
const isLowerCase = (c) => c >= LOWER_A && c <= LOWER_Z;

// The index after the digits that begin at i.
function skipDigits(text, i) {
  while (isDigit(text.charCodeAt(i))) i++;
  return i;
}

// How the repair reports of lint (below) name each token, by the token's
// name in the grammar; the parser's own messages are in parser.messages.
const TOKEN_TEXT = {
  $: 'end of input', LBRACE: "'{'", RBRACE: "'}'", LBRACKET: "'['", RBRACKET: "']'",
  COLON: "':'", COMMA: "','", STRING: 'a string', NUMBER: 'a number',
  TRUE: "'true'", FALSE: "'false'", NULL: "'null'",
};
// The tokens that begin a value, which a message calls "a value".
const VALUE_START = ['LBRACE', 'LBRACKET', 'STRING', 'NUMBER', 'TRUE', 'FALSE', 'NULL'];

// "a value", "',' or ']'", "a value or ']'": the expected tokens in words.
function describeExpected(names) {
  let words = names;
  if (VALUE_START.every((n) => names.includes(n))) {
    words = names.filter((n) => !VALUE_START.includes(n));
    words.unshift('value');
  }
  const texts = words.map((n) => (n === 'value' ? 'a value' : TOKEN_TEXT[n] || n));
  return texts.length <= 1 ? texts.join('') : `${texts.slice(0, -1).join(', ')} or ${texts[texts.length - 1]}`;
}

class Lexer {
  constructor(text) {
    this.text = text;
    this.pos = 0;             // where the next token is looked for
    this.start = 0;           // where the current token starts
    this.value = undefined;   // the current token's value
  }

  // A SyntaxError at the current token (or at `at`).
  error(message, at = this.start) {
    let line = 1;
    let lineStart = 0;
    for (let i = 0; i < at; i++) {
      if (this.text.charCodeAt(i) === NEWLINE) {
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

  // The text of the current token (or of the one at `location`), quoted.
  describe(location) {
    const start = location ? location.start.offset : this.start;
    const end = location ? location.end.offset : this.pos;
    return `'${this.text.slice(start, Math.max(end, start + 1))}'`;
  }

  // The SyntaxError for a token (code) that the parser cannot use here: the
  // token found, then the message of the parser's state (parser.messages),
  // which says what could have come instead.  With repair on the parser has
  // read further tokens by then, and gives the token's location.
  unexpected(code, message, location) {
    const found = code === 0 ? 'end of input' : this.describe(location);
    const text = `Unexpected ${found}, ${message}`;
    return location ? this.error(text, location.start.offset) : this.error(text);
  }

  // The current token's location: offsets only, as lint needs no more.
  location() {
    return { start: { offset: this.start }, end: { offset: this.pos } };
  }

  // Ends the current token before `end`: returns its code and keeps its value.
  token(code, end, value) {
    this.pos = end;
    this.value = value;
    return code;
  }

  // The code of the next token (0 at the end), leaving its value in this.value.
  next() {
    const text = this.text;
    let i = this.pos;
    let c = text.charCodeAt(i);
    while (isSpace(c)) c = text.charCodeAt(++i);
    this.start = i;
    if (i >= text.length) return this.token(0, i, undefined);
    if (c < PUNCT.length && PUNCT[c] !== 0) return this.token(PUNCT[c], i + 1, undefined);
    if (c === QUOTE) return this.string(i);
    if (c === MINUS || isDigit(c)) return this.number(i);
    if (isLowerCase(c)) return this.word(i);
    throw this.error(`Unexpected character '${text[i]}'`, i);
  }

  // true, false or null: the whole run of letters must be one of them.
  word(start) {
    const text = this.text;
    let end = start + 1;
    while (isLowerCase(text.charCodeAt(end))) end++;
    switch (text.slice(start, end)) {
      case 'true': return this.token(JsonParser.TRUE, end, true);
      case 'false': return this.token(JsonParser.FALSE, end, false);
      case 'null': return this.token(JsonParser.NULL, end, null);
      default: throw this.error(`Unexpected character '${text[start]}'`, start);
    }
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? from `start`. A number
  // that stops where a digit must follow ("-", "1.", "1e+") is an error; a
  // leading zero ends its number, so "01" is two numbers for the parser.
  number(start) {
    const text = this.text;
    let i = start;
    if (text.charCodeAt(i) === MINUS) i++;
    if (text.charCodeAt(i) === ZERO) i++;
    else if (isDigit(text.charCodeAt(i))) i = skipDigits(text, i + 1);
    else throw this.error('Bad number', start);
    if (text.charCodeAt(i) === DOT) {
      const end = skipDigits(text, i + 1);
      if (end === i + 1) throw this.error('Bad number', start);
      i = end;
    }
    const c = text.charCodeAt(i);
    if (c === LOWER_E || c === UPPER_E) {
      i++;
      if (text.charCodeAt(i) === PLUS || text.charCodeAt(i) === MINUS) i++;
      const end = skipDigits(text, i);
      if (end === i) throw this.error('Bad number', start);
      i = end;
    }
    return this.token(JsonParser.NUMBER, i, Number(text.slice(start, i)));
  }

  // A string from its opening quote at `start`. The runs between escapes are
  // sliced whole, so a string without escapes is a single slice.
  string(start) {
    const text = this.text;
    let value = '';
    let i = start + 1;
    let run = i;   // where the current run without escapes began
    for (;;) {
      let c = text.charCodeAt(i);
      while (c !== QUOTE && c !== BACKSLASH && c >= SPACE) c = text.charCodeAt(++i);
      if (i >= text.length) throw this.error('Unterminated string');
      if (c === QUOTE) break;
      if (c !== BACKSLASH) throw this.error('Control character in string', i);
      value += text.slice(run, i);
      const e = text[i + 1];
      if (e === 'u') {
        const hex = text.slice(i + 2, i + 6);
        if (!HEX4.test(hex)) throw this.error('Bad \\u escape', i);
        // Each \u escape is one UTF-16 code unit: a surrogate pair is two
        // escapes, and a lone surrogate stays as it is, as in JSON.parse.
        value += String.fromCharCode(parseInt(hex, 16));
        i += 6;
      } else if (e !== undefined && ESCAPES[e] !== undefined) {
        value += ESCAPES[e];
        i += 2;
      } else {
        throw this.error('Bad escape', i);
      }
      run = i;
    }
    return this.token(JsonParser.STRING, i + 1, value + text.slice(run, i));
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

// Checks a JSON text the way an editor does: the parser repairs each syntax
// error with the fewest inserted and deleted tokens and goes on, so one
// pass finds every error.  Returns the value of the repaired text and one
// message per edit; throws on a lexical error, and on a syntax error that
// has no repair within the parser's bound.
function lint(text) {
  const lexer = new Lexer(String(text));
  const linter = new JsonParser().repair(true);
  let value;
  for (;;) {
    const code = lexer.next();
    value = linter.parse(code, lexer.value, lexer, lexer.location());
    if (code === 0) break;
  }
  const problems = linter.repairs.map((edit) => {
    const what = edit.kind === 'insert' ? `Missing ${TOKEN_TEXT[edit.token]}, inserted`
      : `Unexpected ${edit.code === JsonParser.STRING || edit.code === JsonParser.NUMBER ? lexer.describe(edit.location) : TOKEN_TEXT[edit.token]}, deleted`;
    return lexer.error(`${what}; expected ${describeExpected(edit.expected)}`, edit.location.start.offset).message;
  });
  return { value, problems };
}


// The messages of parseText: the token's text and location come from the
// parser's own lexer; a character that no pattern matches comes as the code
// JsonParser.lexError.
const builtinErrors = {
  unexpected(code, message, at, text) {
    const found = code === 0 ? 'end of input' : code === JsonParser.lexError ? `character '${text}'` : `'${text}'`;
    const err = new SyntaxError(`Unexpected ${found}, ${message} ` +
      `at line ${at.start.line}, column ${at.start.column} (offset ${at.start.offset})`);
    err.offset = at.start.offset;
    err.line = at.start.line;
    err.column = at.start.column;
    return err;
  },
};

// Parses a JSON text with the parser's own lexer.
function parseText(text) {
  try {
    return parser.parseText(String(text), builtinErrors);
  } catch (e) {
    parser.reset();
    throw e;
  }
}

module.exports = { parse, parseText, lint, Lexer };

if (require.main === module) {
  const text = process.argv.length > 2 ? process.argv[2] : require('fs').readFileSync(0, 'utf8');
  try {
    console.log(JSON.stringify(parse(text), null, 2));
  } catch (e) {
    console.error('json: ' + e.message);
    process.exitCode = 1;
  }
}
