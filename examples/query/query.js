#!/usr/bin/env node
// Reads statements of the query language of parser.y and prints them as
// JSON, one per line; syntax errors are reported with their position and
// the statement is skipped.
//
//   node examples/query/query.js "SELECT * FROM t WHERE order > 2 LIMIT 5;"
//
// The parser comes from parser.y:  vesk examples/query/parser.y
'use strict';

const Query = require('./parser.js');

const KEYWORDS = new Map(
  ['SELECT', 'FROM', 'WHERE', 'AND', 'OR', 'NOT', 'LIKE', 'ORDER', 'BY', 'ASC', 'DESC', 'LIMIT', 'HINT']
    .map((k) => [k, Query[k]]));
const PUNCT = new Map([
  [';', Query.SEMI], [',', Query.COMMA], ['(', Query.LP], [')', Query.RP], ['*', Query.STAR],
  ['=', Query.EQ], ['!=', Query.NE], ['<>', Query.NE], ['<', Query.LT], ['<=', Query.LE],
  ['>', Query.GT], ['>=', Query.GE],
]);
const COMPARISONS = new Map([
  [Query.EQ, '='], [Query.NE, '!='], [Query.LT, '<'], [Query.LE, '<='], [Query.GT, '>'], [Query.GE, '>='],
]);

// Cuts the text into tokens { code, text, offset, value }; code -1 marks a
// character that starts no token.
function* tokens(text) {
  const re = /\s+|--[^\n]*|([A-Za-z_][A-Za-z_0-9]*)|(\d+\.\d+)|(\d+)|'((?:[^']|'')*)'|(<=|>=|<>|!=|[;,()*=<>])|(.)/y;
  let i = 0;
  while (i < text.length) {
    re.lastIndex = i;
    const m = re.exec(text);
    const offset = i;
    i = re.lastIndex;
    if (m[1] !== undefined) {
      const code = KEYWORDS.get(m[1].toUpperCase());
      yield { code: code === undefined ? Query.ID : code, text: m[1], offset, value: m[1] };
    } else if (m[2] !== undefined) {
      yield { code: Query.FLOAT, text: m[2], offset, value: Number(m[2]) };
    } else if (m[3] !== undefined) {
      yield { code: Query.INTEGER, text: m[3], offset, value: Number(m[3]) };
    } else if (m[4] !== undefined) {
      yield { code: Query.STRING, text: m[0], offset, value: m[4].replace(/''/g, "'") };
    } else if (m[5] !== undefined) {
      yield { code: PUNCT.get(m[5]), text: m[5], offset, value: m[5] };
    } else if (m[6] !== undefined) {
      yield { code: -1, text: m[6], offset, value: m[6] };
    }
  }
}

// Parses a text of statements.  Returns { statements, errors, notes }.
function run(text) {
  const session = {
    statements: [],
    errors: [],
    notes: [],
    note(message) { this.notes.push(message); },
    comparison(code) { return COMPARISONS.get(code); },
    // The message of the parser's state (parser.messages) says what could
    // have come instead.
    syntaxError(code, token, message) {
      this.errors.push(code === 0
        ? `syntax error at the end of the input: ${message}`
        : `syntax error at offset ${token.offset}: unexpected '${token.text}', ${message}`);
    },
  };
  const parser = new Query();
  for (const tok of tokens(text)) {
    if (tok.code < 0) {
      session.errors.push(`offset ${tok.offset}: unexpected character '${tok.text}'`);
      continue;
    }
    parser.parse(tok.code, tok, session);
  }
  parser.parse(0, undefined, session);
  return session;
}

module.exports = { run, tokens };

if (require.main === module) {
  const text = process.argv.length > 2 ? process.argv.slice(2).join('\n') : require('fs').readFileSync(0, 'utf8');
  const { statements, errors, notes } = run(text);
  for (const s of statements) console.log(JSON.stringify(s));
  for (const n of notes) console.error('query: note: ' + n);
  for (const e of errors) console.error('query: ' + e);
  process.exitCode = errors.length > 0 ? 1 : 0;
}
