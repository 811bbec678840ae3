// Chevrotain parsers of the benchmark: the JSON grammar of Chevrotain's JSON
// example and an arithmetic parser in the style of its calculator example,
// both with embedded actions so that they compute the same values as every
// other tool. Pre-tokenized runs feed token objects made here; the end-to-end
// run uses the example's lexer.
'use strict';

const { createToken, createTokenInstance, Lexer, EmbeddedActionsParser, tokenMatcher } = require('chevrotain');
const { A, J } = require('../data.js');

// ---- Arithmetic --------------------------------------------------------

const AdditionOperator = createToken({ name: 'AdditionOperator', pattern: Lexer.NA });
const Plus = createToken({ name: 'Plus', pattern: /\+/, categories: AdditionOperator });
const Minus = createToken({ name: 'Minus', pattern: /-/, categories: AdditionOperator });
const MultiplicationOperator = createToken({ name: 'MultiplicationOperator', pattern: Lexer.NA });
const Times = createToken({ name: 'Times', pattern: /\*/, categories: MultiplicationOperator });
const Div = createToken({ name: 'Div', pattern: /\//, categories: MultiplicationOperator });
const LParen = createToken({ name: 'LParen', pattern: /\(/ });
const RParen = createToken({ name: 'RParen', pattern: /\)/ });
const NumberLiteral = createToken({ name: 'NumberLiteral', pattern: /[1-9]\d*/ });
const arithTokens = [Plus, Minus, Times, Div, LParen, RParen, NumberLiteral,
  AdditionOperator, MultiplicationOperator];

class ArithParser extends EmbeddedActionsParser {
  constructor() {
    super(arithTokens, { recoveryEnabled: false });
    const $ = this;
    $.RULE('expression', () => $.SUBRULE($.additionExpression));
    $.RULE('additionExpression', () => {
      let value = $.SUBRULE($.multiplicationExpression);
      $.MANY(() => {
        const op = $.CONSUME(AdditionOperator);
        const rhs = $.SUBRULE2($.multiplicationExpression);
        value = tokenMatcher(op, Plus) ? (value + rhs) % 1000003 : (value - rhs + 1000003) % 1000003;
      });
      return value;
    });
    $.RULE('multiplicationExpression', () => {
      let value = $.SUBRULE($.atomicExpression);
      $.MANY(() => {
        const op = $.CONSUME(MultiplicationOperator);
        const rhs = $.SUBRULE2($.atomicExpression);
        value = tokenMatcher(op, Times) ? (value * rhs) % 1000003 : rhs === 0 ? 0 : (value / rhs) | 0;
      });
      return value;
    });
    $.RULE('atomicExpression', () => $.OR([
      { ALT: () => $.SUBRULE($.parenthesisExpression) },
      { ALT: () => $.CONSUME(NumberLiteral).payload },
    ]));
    $.RULE('parenthesisExpression', () => {
      $.CONSUME(LParen);
      const value = $.SUBRULE($.expression);
      $.CONSUME(RParen);
      return value;
    });
    this.performSelfAnalysis();
  }
}

// ---- JSON --------------------------------------------------------------

const True = createToken({ name: 'True', pattern: /true/ });
const False = createToken({ name: 'False', pattern: /false/ });
const Null = createToken({ name: 'Null', pattern: /null/ });
const LCurly = createToken({ name: 'LCurly', pattern: /{/ });
const RCurly = createToken({ name: 'RCurly', pattern: /}/ });
const LSquare = createToken({ name: 'LSquare', pattern: /\[/ });
const RSquare = createToken({ name: 'RSquare', pattern: /]/ });
const Comma = createToken({ name: 'Comma', pattern: /,/ });
const Colon = createToken({ name: 'Colon', pattern: /:/ });
const StringLiteral = createToken({
  name: 'StringLiteral', pattern: /"(?:[^\\"]|\\(?:[bfnrtv"\\/]|u[0-9a-fA-F]{4}))*"/,
});
const JsonNumber = createToken({ name: 'NumberLiteral', pattern: /-?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?/ });
const WhiteSpace = createToken({ name: 'WhiteSpace', pattern: /[ \t\n\r]+/, group: Lexer.SKIPPED });
const jsonTokens = [WhiteSpace, JsonNumber, StringLiteral, RCurly, LCurly, LSquare, RSquare,
  Comma, Colon, True, False, Null];

// The token's value: `payload` when pre-tokenized, else decoded from the image.
function stringValue(tok) {
  if (tok.payload !== undefined) return tok.payload;
  const s = tok.image;
  return s.indexOf('\\') < 0 ? s.slice(1, -1) : JSON.parse(s);
}
function numberValue(tok) {
  return tok.payload !== undefined ? tok.payload : Number(tok.image);
}

class JsonParser extends EmbeddedActionsParser {
  constructor() {
    super(jsonTokens, { recoveryEnabled: false });
    const $ = this;
    $.RULE('json', () => $.SUBRULE($.value));
    $.RULE('object', () => {
      const obj = {};
      $.CONSUME(LCurly);
      $.MANY_SEP({
        SEP: Comma,
        DEF: () => {
          const key = stringValue($.CONSUME(StringLiteral));
          $.CONSUME(Colon);
          obj[key] = $.SUBRULE($.value);
        },
      });
      $.CONSUME(RCurly);
      return obj;
    });
    $.RULE('array', () => {
      const arr = [];
      $.CONSUME(LSquare);
      $.MANY_SEP({ SEP: Comma, DEF: () => { arr.push($.SUBRULE($.value)); } });
      $.CONSUME(RSquare);
      return arr;
    });
    $.RULE('value', () => $.OR([
      { ALT: () => stringValue($.CONSUME(StringLiteral)) },
      { ALT: () => numberValue($.CONSUME(JsonNumber)) },
      { ALT: () => $.SUBRULE($.object) },
      { ALT: () => $.SUBRULE($.array) },
      { ALT: () => { $.CONSUME(True); return true; } },
      { ALT: () => { $.CONSUME(False); return false; } },
      { ALT: () => { $.CONSUME(Null); return null; } },
    ]));
    this.performSelfAnalysis();
  }
}

// Token objects for pre-tokenized runs, made once outside the timed region.
function arithTokenObjects(w) {
  const types = [];
  types[A.NUM] = NumberLiteral; types[A.PLUS] = Plus; types[A.MINUS] = Minus;
  types[A.TIMES] = Times; types[A.DIVIDE] = Div; types[A.LPAREN] = LParen; types[A.RPAREN] = RParen;
  const out = new Array(w.count);
  for (let i = 0; i < w.count; i++) {
    const t = createTokenInstance(types[w.kinds[i]], '', i, i, 1, 1, i, i);
    t.payload = w.kinds[i] === A.NUM ? w.values[i] : undefined;
    out[i] = t;
  }
  return out;
}

function jsonTokenObjects(w) {
  const types = [];
  types[J.LBRACE] = LCurly; types[J.RBRACE] = RCurly; types[J.LBRACKET] = LSquare;
  types[J.RBRACKET] = RSquare; types[J.COLON] = Colon; types[J.COMMA] = Comma;
  types[J.STRING] = StringLiteral; types[J.NUMBER] = JsonNumber; types[J.TRUE] = True;
  types[J.FALSE] = False; types[J.NULL] = Null;
  const out = new Array(w.count);
  for (let i = 0; i < w.count; i++) {
    const k = w.kinds[i];
    const t = createTokenInstance(types[k], '', i, i, 1, 1, i, i);
    t.payload = k === J.STRING || k === J.NUMBER ? w.values[i] : undefined;
    out[i] = t;
  }
  return out;
}

function parseWith(parser, tokens, rule) {
  parser.input = tokens;
  const value = parser[rule]();
  if (parser.errors.length > 0) throw new Error(`Chevrotain: ${parser.errors[0].message}`);
  return value;
}

module.exports = {
  // Each returns a function that parses the prepared input and returns its value.
  arith(w) {
    const parser = new ArithParser();
    const tokens = arithTokenObjects(w);
    return () => parseWith(parser, tokens, 'expression');
  },
  json(w) {
    const parser = new JsonParser();
    const tokens = jsonTokenObjects(w);
    return () => parseWith(parser, tokens, 'json');
  },
  jsonText(w) {
    const parser = new JsonParser();
    const lexer = new Lexer(jsonTokens, { positionTracking: 'onlyOffset' });
    return () => {
      const lexed = lexer.tokenize(w.text);
      if (lexed.errors.length > 0) throw new Error(`Chevrotain lexer: ${lexed.errors[0].message}`);
      return parseWith(parser, lexed.tokens, 'json');
    };
  },
};
