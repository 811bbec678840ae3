'use strict';
// esbuild plugin: a grammar file imported from JavaScript
// (import Calc from './calc.y') becomes its parser, an ES module whose
// default export is the parser's constructor.

const fs = require('fs');
const path = require('path');
const { compileGrammar } = require('./lib/plugin.js');

function vesk(opts = {}) {
  // esbuild selects files by a RegExp alone: a function of the file name
  // sees every file and picks its own.
  const filter = opts.include instanceof RegExp ? opts.include : typeof opts.include === 'function' ? /.*/ : /\.y$/;
  return {
    name: 'vesk',
    setup(build) {
      build.onLoad({ filter }, async (args) => {
        if (typeof opts.include === 'function' && !opts.include(args.path)) return undefined;
        const text = await fs.promises.readFile(args.path, 'utf8');
        const out = compileGrammar(text, args.path, opts);
        if (out.errors.length) {
          return {
            errors: out.errors.map((e) => ({
              text: e.message,
              location: e.line ? { file: e.file, line: e.line, column: 0 } : { file: e.file },
            })),
          };
        }
        let contents = out.code;
        if (out.map) contents += `\n//# sourceMappingURL=data:application/json;base64,${Buffer.from(out.map).toString('base64')}\n`;
        const warnings = out.warnings.map((w) => ({ text: w.message, location: { file: w.file } }));
        return { contents, loader: 'js', resolveDir: path.dirname(args.path), warnings };
      });
    },
  };
}

module.exports = vesk;
