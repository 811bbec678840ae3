#!/usr/bin/env node
// Properties of the generated parser on random input, for grammars with and
// without error recovery, and with automatic repair:
//   - parse never throws on tokens that are valid codes, in any order;
//   - the work per token is bounded (counted in trace lines, never in time);
//   - after any input the same parser object parses a known sentence right;
//   - every value handed to the parser or built by an action is taken over by
//     exactly one action or destroyed exactly once (instrumented destructors),
//     or is the result of the accepted input;
//   - with a fixed %stack_size, deep input ends in %stack_overflow, a clean
//     failure, and the parser stays usable; with a growing stack, nesting a
//     million deep parses.
//
//   node tests/robust/run.js PATH/TO/vesk [--inputs N] [--seed S]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { rng } = require('../diff/sentences.js');

// Values are objects {id}; every action builds one with this.vxMake, which
// marks its children as taken over; destructors report to this.vxDrop.
const COMMON = `
%token_destructor { this.vxDrop($$); }
%default_destructor { this.vxDrop($$); }
%syntax_error { this.vxErrors++; }
%parse_failure { this.vxFailed = true; }
%stack_overflow { this.vxOverflow = true; }
%parse_accept { this.vxAccepted = true; }
`;

const BODY = `
prog(R) ::= list(L). { R = this.vxMake('prog', [L]); }
list(R) ::= list(L) COMMA item(I). { R = this.vxMake('list', [L, I]); }
list(R) ::= item(I). { R = this.vxMake('list', [I]); }
item(R) ::= NUM(N). { R = this.vxMake('num', [N]); }
item(R) ::= ID(N). { R = this.vxMake('id', [N]); }
item(R) ::= LP list(L) RP. { R = this.vxMake('paren', [L]); }
item(R) ::= item(A) PLUS item(B). { R = this.vxMake('plus', [A, B]); }
item(R) ::= MINUS item(A). [NEG] { R = this.vxMake('neg', [A]); }
item(R) ::= LB opt(O) RB(E). { R = this.vxMake('block', [O, E]); }
opt(R) ::= . { R = this.vxMake('none', []); }
opt(R) ::= list(L) SEMI. { R = this.vxMake('some', [L]); }
`;

const GRAMMARS = {
  // Error recovery through the error symbol.
  recovering: `%left PLUS.\n%right NEG.\n%fallback ID KW.\n${COMMON}${BODY}item(R) ::= error. { R = this.vxMake('error', []); }\n`,
  // No error symbol: bad tokens are dropped.
  plain: `%left PLUS.\n%right NEG.\n%wildcard ANY.\n${COMMON}${BODY}item(R) ::= ANY(A) ANY(B). { R = this.vxMake('any', [A, B]); }\n`,
  // A small fixed stack.
  small_stack: `%left PLUS.\n%right NEG.\n%stack_size 20\n${COMMON}${BODY}`,
  // Automatic repair first, then the error rules; inserted values are made
  // like the others. The search is not traced: its bound is tested with the
  // repair's own properties (tests/node/repair_properties.test.js).
  repairing: `%left PLUS.\n%right NEG.\n%fallback ID KW.\n%repair { this.vxMake('inserted', []) }\n${COMMON}${BODY}item(R) ::= error. { R = this.vxMake('error', []); }\n`,
};

function build(vesk, name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `vesk-robust-${name}-`));
  fs.writeFileSync(path.join(dir, 'g.y'), GRAMMARS[name] + (/%stack_size/.test(GRAMMARS[name]) ? '' : '%stack_size 0\n'));
  const r = spawnSync(vesk, ['-q', 'g.y'], { cwd: dir, encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`${name}: vesk exit ${r.status}:\n${r.stderr}`);
  return { dir, Parser: require(path.join(dir, 'g.js')) };
}

// A parser with the bookkeeping the grammar's code calls.
function instrument(Parser) {
  const p = new Parser();
  p.vxBook = null;
  p.vxMake = function (kind, children) {
    for (const c of children) this.vxBook.take(c);
    return this.vxBook.value(kind);
  };
  p.vxDrop = function (v) {
    if (v !== undefined) this.vxBook.drop(v);
  };
  let steps = 0;
  p.trace(() => steps++);
  p.vxSteps = () => steps;
  return p;
}

// What became of every value of one input.
class Book {
  constructor() {
    this.next = 0;
    this.fate = new Map();  // id -> list of what happened to it
    this.problems = [];
  }
  value(kind) {
    const v = { id: this.next++, kind };
    this.fate.set(v.id, []);
    return v;
  }
  mark(v, what) {
    if (!v || typeof v.id !== 'number' || !this.fate.has(v.id)) {
      this.problems.push(`${what} of a value that is no value: ${JSON.stringify(v)}`);
      return;
    }
    this.fate.get(v.id).push(what);
  }
  take(v) { this.mark(v, 'taken'); }
  drop(v) { this.mark(v, 'dropped'); }
  // Every value exactly once taken over or dropped; the result counts as
  // taken over by the caller.
  check(result) {
    if (result !== undefined) this.take(result);
    for (const [id, f] of this.fate) {
      if (f.length !== 1) this.problems.push(`value ${id}: ${f.length ? f.join(', ') : 'never taken over nor dropped'}`);
    }
    return this.problems;
  }
}

const TOKENS = ['NUM', 'ID', 'KW', 'ANY', 'LP', 'RP', 'LB', 'RB', 'COMMA', 'SEMI', 'PLUS', 'MINUS'];

// One input through one parser; returns a list of problems.
function feed(p, Parser, names) {
  const book = new Book();
  p.vxBook = book;
  p.vxErrors = 0;
  p.vxFailed = false;
  p.vxOverflow = false;
  p.vxAccepted = false;
  const before = p.vxSteps();
  let result;
  try {
    for (const n of names) p.parse(Parser[n], book.value('token ' + n));
    result = p.parse(0);
  } catch (e) {
    return { problems: [`threw: ${e.message}`] };
  }
  const problems = book.check(result);
  const steps = p.vxSteps() - before;
  // Each token is shifted once and starts at most a few reductions of its
  // own (the longest chain here is 4) plus the pops of error recovery,
  // which never exceed the pushes.
  if (steps > 40 * (names.length + 1)) problems.push(`${steps} steps for ${names.length} tokens`);
  if (p.vxAccepted !== (result !== undefined)) problems.push('the result does not match the accept hook');
  return { problems, accepted: result !== undefined, overflow: p.vxOverflow };
}

const SENTENCE = ['LP', 'NUM', 'PLUS', 'MINUS', 'ID', 'COMMA', 'LB', 'NUM', 'SEMI', 'RB', 'RP'];

function checkGrammar(vesk, name, o, log) {
  const { dir, Parser } = build(vesk, name);
  const rand = rng(o.seed + name.length);
  const tokens = TOKENS.filter((t) => typeof Parser[t] === 'number');
  let p = instrument(Parser);
  const failures = [];
  let accepted = 0;
  for (let i = 0; i < o.inputs && failures.length < 5; i++) {
    const len = Math.floor(rand() * (rand() < 0.9 ? 25 : 200));
    let names = [];
    if (rand() < 0.3) {
      // A sentence with a few random edits: near misses reach deeper states.
      names = SENTENCE.slice();
      for (let e = 0; e < 1 + Math.floor(rand() * 3); e++) {
        names.splice(Math.floor(rand() * (names.length + 1)), rand() < 0.5 ? 1 : 0, tokens[Math.floor(rand() * tokens.length)]);
      }
    } else {
      for (let k = 0; k < len; k++) names.push(tokens[Math.floor(rand() * tokens.length)]);
    }
    if (rand() < 0.05) {
      // A partial input dropped by reset: its values must all be destroyed.
      const book = new Book();
      p.vxBook = book;
      try {
        for (const n of names) p.parse(Parser[n], book.value('token ' + n));
        p.reset();
      } catch (e) {
        failures.push(`reset after ${names.join(' ')}: threw ${e.message}`);
        continue;
      }
      const pr = book.check(undefined);
      if (pr.length) failures.push(`reset after ${names.join(' ')}: ${pr.slice(0, 3).join('; ')}`);
    } else {
      const r = feed(p, Parser, names);
      if (r.accepted) accepted++;
      if (r.problems.length) failures.push(`${names.join(' ')}: ${r.problems.slice(0, 3).join('; ')}`);
    }
    // The same parser must still parse a known sentence.
    const again = feed(p, Parser, SENTENCE);
    if (!again.accepted || again.problems.length) {
      failures.push(`after ${names.join(' ')}: the parser is not reusable (${again.problems.join('; ')})`);
      p = instrument(Parser);
    }
  }
  if (name === 'small_stack') {
    // Nesting deeper than the stack: overflow, every value destroyed once,
    // and the parser still usable.
    const deep = [].concat(Array(30).fill('LP'), ['NUM'], Array(30).fill('RP'));
    const r = feed(p, Parser, deep);
    if (!r.overflow || r.accepted) failures.push('30-deep nesting did not overflow a stack of 20');
    if (r.problems.length) failures.push(`overflow: ${r.problems.slice(0, 3).join('; ')}`);
    const again = feed(p, Parser, SENTENCE);
    if (!again.accepted) failures.push('the parser is not reusable after an overflow');
  } else if (name === 'plain') {
    // A growing stack takes a million levels of nesting.
    const n = 1000000;
    const deep = [].concat(Array(n).fill('LP'), ['NUM'], Array(n).fill('RP'));
    const r = feed(p, Parser, deep);
    if (!r.accepted || r.overflow || r.problems.length) {
      failures.push(`million-deep nesting: accepted ${r.accepted}, overflow ${r.overflow}, ${r.problems.slice(0, 2).join('; ')}`);
    }
  }
  log(`${name}: ${o.inputs} inputs (${accepted} accepted), ${failures.length ? 'FAIL' : 'ok'}`);
  for (const f of failures) log('  ' + f.slice(0, 400));
  if (failures.length === 0) fs.rmSync(dir, { recursive: true, force: true });
  else log(`  (files kept in ${dir})`);
  return failures.length === 0;
}

function main() {
  const args = process.argv.slice(2);
  const o = { inputs: 3000, seed: 1 };
  const vesk = path.resolve(args[0] || '');
  for (let i = 1; i < args.length; i++) {
    if (args[i] === '--inputs') o.inputs = Number(args[++i]);
    else if (args[i] === '--seed') o.seed = Number(args[++i]);
    else throw new Error('unknown argument ' + args[i]);
  }
  let ok = true;
  for (const name of Object.keys(GRAMMARS)) ok = checkGrammar(vesk, name, o, (s) => console.log(s)) && ok;
  return ok ? 0 : 1;
}

process.exitCode = main();
