// Generates every parser of the runtime benchmark into bench/out/: Vesk's from
// grammars/*.y and the JSON example (and arith.y and json.y once more with the
// reference driver of reference/), Jison's from grammars/*.jison, Peggy's
// from grammars/json.pegjs. Run by run.js; usable alone: node build.js.
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const BENCH = path.join(__dirname, '..');
const ROOT = path.join(BENCH, '..');
const OUT = path.join(BENCH, 'out');
const GRAMMARS = path.join(__dirname, 'grammars');

function run(cmd, args, opts = {}) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', ...opts });
  if (r.error) throw new Error(`${cmd}: ${r.error.message}`);
  return r;
}

// The vesk binary: $VESK, else build-bench/vesk, built in Release if missing.
function vesk() {
  if (process.env.VESK) return path.resolve(process.env.VESK);
  const build = path.join(ROOT, 'build-bench');
  const bin = path.join(build, 'vesk');
  if (!process.env.VESK_NO_BUILD) {
    run('cmake', ['-S', ROOT, '-B', build, '-DCMAKE_BUILD_TYPE=Release'], { stdio: 'ignore' });
    const r = run('cmake', ['--build', build, '-j8', '--target', 'vesk'], { stdio: ['ignore', 'ignore', 'inherit'] });
    if (r.status !== 0) throw new Error('building vesk failed');
  }
  return bin;
}

// Runs vesk on a copy of `grammar` named `name`.y in `dir`; returns the .js
// path. Any failure (a conflict too) stops the build.
function vesk_generate(bin, grammar, name, dir = OUT, template = path.join(ROOT, 'templates', 'veskpar.js')) {
  const copy = path.join(dir, `${name}.y`);
  fs.copyFileSync(grammar, copy);
  const args = ['-q', `-T${template}`, `${name}.y`];
  const r = run(bin, args, { cwd: dir });
  if (r.status !== 0 || !fs.existsSync(path.join(dir, `${name}.js`))) {
    throw new Error(`vesk ${name}.y failed (status ${r.status}):\n${r.stdout}${r.stderr}`);
  }
  return path.join(dir, `${name}.js`);
}

function jison_generate(grammar, name) {
  const target = path.join(OUT, `${name}.js`);
  const r = run(process.execPath, [path.join(BENCH, 'node_modules', 'jison', 'lib', 'cli.js'),
    grammar, '-o', target, '-m', 'commonjs']);
  if (r.status !== 0 || !fs.existsSync(target)) throw new Error(`jison ${grammar} failed:\n${r.stdout}${r.stderr}`);
  return target;
}

function peggy_generate(grammar, name) {
  const peggy = require('peggy');
  const target = path.join(OUT, `${name}.js`);
  fs.writeFileSync(target, peggy.generate(fs.readFileSync(grammar, 'utf8'), { output: 'source', format: 'commonjs' }));
  return target;
}

function build({ withVesk = true } = {}) {
  fs.mkdirSync(OUT, { recursive: true });
  jison_generate(path.join(GRAMMARS, 'arith.jison'), 'jison-arith');
  jison_generate(path.join(GRAMMARS, 'json.jison'), 'jison-json');
  jison_generate(path.join(GRAMMARS, 'json-text.jison'), 'jison-json-text');
  peggy_generate(path.join(GRAMMARS, 'json.pegjs'), 'peggy-json');
  if (withVesk) {
    const bin = vesk();
    vesk_generate(bin, path.join(GRAMMARS, 'arith.y'), 'vesk-arith');
    vesk_generate(bin, path.join(GRAMMARS, 'arith-error.y'), 'vesk-arith-error');
    vesk_generate(bin, path.join(GRAMMARS, 'json.y'), 'vesk-json');
    // The same grammars with the reference driver (measuring only).
    const ref = path.join(__dirname, 'reference', 'veskpar-ref.js');
    vesk_generate(bin, path.join(GRAMMARS, 'arith.y'), 'ref-arith', OUT, ref);
    vesk_generate(bin, path.join(GRAMMARS, 'json.y'), 'ref-json', OUT, ref);
    // The JSON example as its users run it: its lexer json.js beside the
    // parser generated from its parser.y.
    const ex = path.join(OUT, 'example-json');
    fs.mkdirSync(ex, { recursive: true });
    // Its error states' messages (%messages) are read beside the grammar.
    fs.copyFileSync(path.join(ROOT, 'examples', 'json', 'parser.messages'), path.join(ex, 'parser.messages'));
    vesk_generate(bin, path.join(ROOT, 'examples', 'json', 'parser.y'), 'parser', ex);
    fs.copyFileSync(path.join(ROOT, 'examples', 'json', 'json.js'), path.join(ex, 'json.js'));
  }
}

module.exports = { build, OUT, vesk, vesk_generate, jison_generate };

if (require.main === module) build({ withVesk: !process.argv.includes('--no-vesk') });
