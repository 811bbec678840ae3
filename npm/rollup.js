'use strict';
// Rollup and Vite plugin: a grammar file imported from JavaScript
// (import Calc from './calc.y') becomes its parser, an ES module whose
// default export is the parser's constructor.

const { wanted, compileGrammar, formatError } = require('./lib/plugin.js');

function vesk(opts = {}) {
  return {
    name: 'vesk',
    // Before the bundler's own transforms, which would take the grammar for
    // JavaScript.
    enforce: 'pre',
    transform(text, id) {
      if (!wanted(opts.include, id)) return null;
      const file = id.split('?')[0];
      const out = compileGrammar(text, file, opts);
      if (out.errors.length) {
        const first = out.errors[0];
        const located = out.errors.length === 1 && first.line;
        this.error({
          message: located ? first.message : out.errors.map(formatError).join('\n'),
          id: file,
          loc: first.line ? { file: first.file, line: first.line, column: 0 } : undefined,
        });
      }
      for (const w of out.warnings) this.warn({ message: w.message, id: file });
      return { code: out.code, map: out.map, moduleType: 'js' };
    },
  };
}

module.exports = vesk;
