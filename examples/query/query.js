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

const COMPARISONS = new Map([
  [Query.EQ, '='], [Query.NE, '!='], [Query.LT, '<'], [Query.LE, '<='], [Query.GT, '>'], [Query.GE, '>='],
]);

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
    syntaxError(code, text, at, message) {
      const where = `line ${at.start.line}, column ${at.start.column}`;
      if (code === 0) this.errors.push(`syntax error at the end of the input (${where}): ${message}`);
      else if (code === Query.lexError) this.errors.push(`${where}: unexpected character '${text}'`);
      else this.errors.push(`syntax error at ${where}: unexpected '${text}', ${message}`);
    },
  };
  new Query().parseText(text, session);
  return session;
}

module.exports = { run };

if (require.main === module) {
  const text = process.argv.length > 2 ? process.argv.slice(2).join('\n') : require('fs').readFileSync(0, 'utf8');
  const { statements, errors, notes } = run(text);
  for (const s of statements) console.log(JSON.stringify(s));
  for (const n of notes) console.error('query: note: ' + n);
  for (const e of errors) console.error('query: ' + e);
  process.exitCode = errors.length > 0 ? 1 : 0;
}
