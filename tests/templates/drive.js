#!/usr/bin/env node
// Runs a parser generated with the mini.js template on one input and prints
// what happened. Usage: node drive.js <parser.js> [TOKEN | TOKEN=value]...
// A value that reads as a number is passed as a number. The output is one
// line: "accept <JSON of the start symbol's value>" or "reject", after
// whatever the grammar's own code printed while parsing. The SyntaxError
// that a grammar without %syntax_error throws is a "reject" too.
"use strict";
const path = require("path");

const Parser = require(path.resolve(process.argv[2]));
const parser = new Parser();
const tokens = process.argv.slice(3).map((word) => {
  const eq = word.indexOf("=");
  const name = eq < 0 ? word : word.slice(0, eq);
  const text = eq < 0 ? undefined : word.slice(eq + 1);
  const major = parser.yyTokenName.indexOf(name);
  if (major <= 0) throw new Error("unknown token " + name);
  const minor = text !== undefined && text !== "" && !isNaN(Number(text)) ? Number(text) : text;
  return [major, minor];
});
let accepted;
try {
  accepted = parser.parse(tokens);
} catch (e) {
  if (!(e instanceof SyntaxError)) throw e;
  accepted = false;
}
if (accepted) {
  console.log("accept " + JSON.stringify(parser.yyresult === undefined ? null : parser.yyresult));
} else {
  console.log("reject");
}
