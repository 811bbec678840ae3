/*
** The reference parser driver of the runtime benchmark, for measuring only:
** Vesk's packed tables and the generated reduce switch with the least driver
** around them that V8 lets run them.  No error recovery (a syntax error
** throws), no tracing, no destructors, no fallback or wildcard, no symbol
** codes in the entries, no token check.  Never use it for anything else.
**   vesk -q -Tbench/runtime/reference/veskpar-ref.js gram.y
*/
var Parse = (function () {
%%
'use strict';

function yyTokenCodes() {
%%
}

function yyTableText() {
%%
%%
this.yy_fallback = [
%%
];
this.yyTokenName = [
%%
];
this.yyRuleName = [
%%
];
}

function assert(yycond) {
  if (!yycond) throw new Error('assertion failed');
}

const yyTok = {};
yyTokenCodes.call(yyTok);
const K = {};
yyTableText.call(K);

/* Dense typed arrays; every offset moved up by the most negative one and
** both arrays padded so that no lookup needs a bounds check. */
const NSTATE = K.YYNSTATE;
const MAX_SHIFT = K.YY_MAX_SHIFT;
const MIN_SHIFTREDUCE = K.YY_MIN_SHIFTREDUCE;
const MIN_REDUCE = K.YY_MIN_REDUCE;
const ERROR_ACTION = K.YY_ERROR_ACTION;
const ACCEPT_ACTION = K.YY_ACCEPT_ACTION;
const shiftOf = (s) => (s < K.yy_shift_ofst.length ? K.yy_shift_ofst[s] : K.YY_SHIFT_USE_DFLT);
const reduceOf = (s) => (s < K.yy_reduce_ofst.length ? K.yy_reduce_ofst[s] : K.YY_REDUCE_USE_DFLT);
let bias = 0;
for (let s = 0; s < NSTATE; s++) bias = Math.max(bias, -shiftOf(s), -reduceOf(s));
const shiftOfst = Int32Array.from({ length: NSTATE }, (_, s) => shiftOf(s) + bias);
const reduceOfst = Int32Array.from({ length: NSTATE }, (_, s) => reduceOf(s) + bias);
const span = Math.max(bias + K.yy_action.length, ...shiftOfst, ...reduceOfst) + K.YYNOCODE + 1;
const action = new Int32Array(span).fill(ERROR_ACTION);
const lookahead = new Int32Array(span).fill(K.YYNOCODE);
action.set(K.yy_action, bias);
lookahead.set(K.yy_lookahead, bias);
const dflt = Int32Array.from(K.yy_default);
const info = yyRuleInfo();
const ruleLhs = Int32Array.from(info, (r) => r.lhs);
const ruleNrhs = Int32Array.from(info, (r) => r.nrhs);
/* Whether a rule runs code: see the end of the file. */
const ruleRuns = new Uint8Array(info.length).fill(1);

function Parse() {
  this.yystack = [];
  this.yystates = new Int32Array(0);
  this.yyGrow(1024);
  this.yyidx = 0;
  this.yyextra = undefined;
}

Parse.prototype.yyGrow = function (n) {
  while (this.yystack.length < n) this.yystack.push({ major: 0, minor: undefined });
  const states = new Int32Array(n);
  states.set(this.yystates);
  this.yystates = states;
};

Parse.prototype.parse = function (yymajor, yyminor, yyextra) {
  this.yyextra = yyextra;
  let act;
  for (;;) {
    const s = this.yystates[this.yyidx];
    const i = shiftOfst[s] + yymajor;
    act = lookahead[i] === yymajor ? action[i] : dflt[s];
    if (act >= MIN_REDUCE) {
      if (act >= ERROR_ACTION) throw new Error('syntax error');
      act = this.yyReduce(act - MIN_REDUCE);
      if (act === ACCEPT_ACTION) return this.yyAccept();
      continue;
    }
    const idx = this.yyidx + 1;
    if (idx >= this.yystates.length) this.yyGrow(2 * idx);
    this.yystates[idx] = act;
    this.yystack[idx].minor = yyminor;
    this.yyidx = idx;
    if (act <= MAX_SHIFT) return undefined;
    act = this.yyReduce(act - MIN_SHIFTREDUCE);
    return act === ACCEPT_ACTION ? this.yyAccept() : undefined;
  }
};

/* Reduces, then follows the gotos that reduce again; returns the last goto. */
Parse.prototype.yyReduce = function (rule) {
  for (;;) {
    const n = ruleNrhs[rule];
    if (n === 0) {
      if (this.yyidx + 1 >= this.yystates.length) this.yyGrow(2 * this.yyidx + 2);
      this.yystack[this.yyidx + 1].minor = undefined;
    }
    if (ruleRuns[rule] === 1) this.yyRuleAction(rule);
    const idx = this.yyidx - n + 1;
    const act = action[reduceOfst[this.yystates[idx - 1]] + ruleLhs[rule]];
    this.yystates[idx] = act;
    this.yyidx = idx;
    if (act <= MAX_SHIFT || act >= MIN_REDUCE) return act;
    rule = act - MIN_SHIFTREDUCE;
  }
};

Parse.prototype.yyAccept = function () {
  const result = this.yystack[this.yyidx].minor;
  this.yystack[this.yyidx].minor = undefined;
  this.yyidx = 0;
  return result;
};

Parse.prototype.yytestcase = function () {};

Parse.prototype.yy_destructor = function (yymajor, yypminor) {
  switch (yymajor) {
    default: break;
%%
  }
};

function yyStackOverflow() {
%%
}

function yyRuleInfo() {
  return [
%%
  ];
}

Parse.prototype.yyRuleAction = function (yyruleno) {
  let yylhsminor;
  switch (yyruleno) {
%%
  }
};

function yyParseFailed() {
%%
}

function yySyntaxError(yymajor, yyminor) {
  const TOKEN = yyminor;
%%
}

function yyAcceptCode(yyresult) {
%%
}

/* The rules listed under the reduce switch's default label have no code
** (read from the source text: this driver is never minified). */
{
  const src = String(Parse.prototype.yyRuleAction);
  const tail = src.slice(src.lastIndexOf('default:'));
  for (const m of tail.matchAll(/\/\* \((\d+)\) /g)) ruleRuns[Number(m[1])] = 0;
}

for (const name of Object.keys(yyTok)) {
  Parse[name] = yyTok[name];
  Parse.prototype[name] = yyTok[name];
}
return Parse;
})();
module.exports = Parse;
%%
