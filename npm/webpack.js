'use strict';
// webpack loader: a grammar file imported from JavaScript
// (import Calc from './calc.y') becomes its parser, an ES module whose
// default export is the parser's constructor. Use it in a rule:
// { test: /\.y$/, loader: 'vesk/webpack', options: { ... } }.

const { compileGrammar, formatError } = require('./lib/plugin.js');

function veskLoader(text) {
  const opts = (this.getOptions && this.getOptions()) || {};
  const out = compileGrammar(text, this.resourcePath, opts);
  if (out.errors.length) {
    this.callback(new Error(out.errors.map(formatError).join('\n')));
    return;
  }
  for (const w of out.warnings) this.emitWarning(new Error(formatError(w)));
  this.callback(null, out.code, out.map || undefined);
}

module.exports = veskLoader;
