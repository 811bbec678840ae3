// A small parser driver for the generator's tests: shift, shift-reduce,
// reduce, accept, fallback, wildcard and syntax errors (no error recovery).
// The generated text goes after each of the 15 separator lines.
"use strict";
%% include
function assert(cond) {
  if (!cond) throw new Error("assertion failed");
}

function Parse() {
%% token codes
%% constants
%% packed tables
  this.yyFallback = [
%% fallback
  ];
  this.yyTokenName = [
%% symbol names
  ];
  this.yyRuleName = [
%% rule names
  ];
  this.yystack = [];
  this.yyidx = -1;
}

Parse.prototype.yytestcase = function (cond) {};

Parse.prototype.yy_destructor = function (yymajor, yypminor) {
  switch (yymajor) {
%% destructor cases
    default: break;
  }
};

Parse.prototype.yyStackOverflow = function () {
%% stack overflow
};

Parse.prototype.yyRuleInfo = [
%% rule info
];

// Runs the code of rule yyruleno and takes the goto; returns the rule to
// reduce next (a shift-reduce on the left-hand side) or -1.
Parse.prototype.yy_reduce = function (yyruleno) {
  let yylhsminor;
  const yysize = this.yyRuleInfo[yyruleno].nrhs;
  if (yysize === 0) this.yystack[this.yyidx + 1] = { stateno: 0, major: 0, minor: undefined };
  switch (yyruleno) {
%% reduce cases
  }
  const yygoto = this.yyRuleInfo[yyruleno].lhs;
  this.yyidx -= yysize;
  const yyact = this.yy_find_reduce_action(this.yystack[this.yyidx].stateno, yygoto);
  this.yyidx++;
  const top = this.yystack[this.yyidx];
  top.major = yygoto;
  if (yyact === this.YY_ACCEPT_ACTION) {
    this.yyidx--;
    this.yyresult = top.minor;
    this.yyaccepted = true;
    this.yy_accept();
    return -1;
  }
  if (yyact <= this.YY_MAX_SHIFT) {
    top.stateno = yyact;
    return -1;
  }
  if (yyact <= this.YY_MAX_SHIFTREDUCE) return yyact - this.YY_MIN_SHIFTREDUCE;
  throw new Error("no goto for " + yygoto + " in state " + this.yystack[this.yyidx - 1].stateno);
};

Parse.prototype.yy_parse_failed = function () {
%% parse failure
};

Parse.prototype.yySyntaxErrorObject = function (yymajor) {
  return new SyntaxError('syntax error on ' + this.yyTokenName[yymajor]);
};

Parse.prototype.yy_syntax_error = function (yymajor, yyminor) {
%% syntax error
};

Parse.prototype.yy_accept = function () {
%% parse accept
};

Parse.prototype.yy_find_shift_action = function (stateno, iLookAhead) {
  if (stateno > this.YY_SHIFT_COUNT) return this.yy_default[stateno];
  for (;;) {
    const ofst = this.yy_shift_ofst[stateno];
    if (ofst === this.YY_SHIFT_USE_DFLT) return this.yy_default[stateno];
    const i = ofst + iLookAhead;
    if (i >= 0 && i < this.yy_action.length && this.yy_lookahead[i] === iLookAhead) {
      return this.yy_action[i];
    }
    if (this.YYFALLBACK && iLookAhead < this.yyFallback.length && this.yyFallback[iLookAhead] !== 0) {
      iLookAhead = this.yyFallback[iLookAhead];
      continue;
    }
    if (this.YYWILDCARD !== undefined && iLookAhead > 0) {
      const j = ofst + this.YYWILDCARD;
      if (j >= 0 && j < this.yy_action.length && this.yy_lookahead[j] === this.YYWILDCARD) {
        return this.yy_action[j];
      }
    }
    return this.yy_default[stateno];
  }
};

Parse.prototype.yy_find_reduce_action = function (stateno, iLookAhead) {
  if (stateno > this.YY_REDUCE_COUNT) return this.yy_default[stateno];
  const ofst = this.yy_reduce_ofst[stateno];
  if (ofst === this.YY_REDUCE_USE_DFLT) return this.yy_default[stateno];
  const i = ofst + iLookAhead;
  if (i < 0 || i >= this.yy_action.length || this.yy_lookahead[i] !== iLookAhead) {
    return this.yy_default[stateno];
  }
  return this.yy_action[i];
};

Parse.prototype.yy_shift = function (stateno, major, minor) {
  this.yyidx++;
  if (this.yyidx >= this.YYSTACKDEPTH) {
    this.yyidx--;
    this.yyStackOverflow();
    throw new Error("parser stack overflow");
  }
  this.yystack[this.yyidx] = { stateno: stateno, major: major, minor: minor };
};

// Parses a list of [major, minor] tokens followed by the end of input.
// Returns true when the input was accepted; the start symbol's value is then
// in this.yyresult.
Parse.prototype.parse = function (tokens) {
  this.yystack = [{ stateno: 0, major: 0, minor: undefined }];
  this.yyidx = 0;
  this.yyaccepted = false;
  const input = tokens.concat([[0, undefined]]);
  for (const [major, minor] of input) {
    for (;;) {
      const act = this.yy_find_shift_action(this.yystack[this.yyidx].stateno, major);
      if (act <= this.YY_MAX_SHIFT) {
        this.yy_shift(act, major, minor);
        break;
      }
      if (act <= this.YY_MAX_SHIFTREDUCE) {
        this.yy_shift(0, major, minor);
        for (let r = act - this.YY_MIN_SHIFTREDUCE; r >= 0;) r = this.yy_reduce(r);
        break;
      }
      if (act >= this.YY_MIN_REDUCE && act <= this.YY_MAX_REDUCE) {
        for (let r = act - this.YY_MIN_REDUCE; r >= 0;) r = this.yy_reduce(r);
        if (this.yyaccepted) return true;
        continue;
      }
      if (act === this.YY_ACCEPT_ACTION) {
        this.yyaccepted = true;
        this.yy_accept();
        return true;
      }
      this.yy_syntax_error(major, minor);
      if (major !== 0) this.yy_destructor(major, minor);
      while (this.yyidx > 0) {
        const e = this.yystack[this.yyidx--];
        this.yy_destructor(e.major, e.minor);
      }
      this.yy_parse_failed();
      return false;
    }
  }
  return this.yyaccepted;
};

module.exports = Parse;
%% code
// The rest of the template follows the %code.
