'use strict';
// The package's declarations, once installed, checked with tsc --strict
// against a user's code (types/consumer.ts) and the bundlers' plugin types.
//   VESK_PROJECT=<project with the package installed> node --test types.test.js

const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const PROJECT = process.env.VESK_PROJECT;
if (!PROJECT) throw new Error('set VESK_PROJECT to a project where the package is installed');
const here = path.join(__dirname, 'node_modules');

for (const resolution of ['node16', 'bundler']) {
  test(`the declarations type-check under tsc --strict (moduleResolution ${resolution})`, () => {
    const dir = fs.mkdtempSync(path.join(PROJECT, 'types-'));
    fs.copyFileSync(path.join(__dirname, 'types', 'consumer.ts'), path.join(dir, 'consumer.ts'));
    // The bundlers' types come from the tests' own installation; the
    // package from the project's.
    fs.mkdirSync(path.join(dir, 'node_modules'));
    for (const name of ['rollup', 'vite', 'esbuild', 'webpack']) fs.symlinkSync(path.join(here, name), path.join(dir, 'node_modules', name));
    const tsconfig = {
      compilerOptions: {
        strict: true,
        noEmit: true,
        skipLibCheck: true,
        types: [],
        module: resolution === 'node16' ? 'node16' : 'preserve',
        moduleResolution: resolution,
        target: 'es2022',
      },
      files: ['consumer.ts'],
    };
    fs.writeFileSync(path.join(dir, 'tsconfig.json'), JSON.stringify(tsconfig, null, 2));
    const r = spawnSync(process.execPath, [path.join(here, 'typescript', 'bin', 'tsc'), '-p', dir], { encoding: 'utf8' });
    fs.rmSync(dir, { recursive: true, force: true });
    assert.strictEqual(r.status, 0, r.stdout + r.stderr);
  });
}

// With declarations: true a plugin writes calc.d.y.ts beside calc.y, so that
// under allowArbitraryExtensions an import of the grammar is typed.
test('declarations: true writes the declarations TypeScript reads for an import of the grammar', () => {
  const dir = fs.mkdtempSync(path.join(PROJECT, 'grammar-types-'));
  const grammar = path.join(dir, 'calc.y');
  fs.writeFileSync(grammar, '%name Calc\n%token_type {number}\n%type prog {number}\nprog(A) ::= NUM(B). { A = B; }\n');
  const plugin = require(path.join(PROJECT, 'node_modules', 'vesk', 'rollup.js'))({ declarations: true });
  const context = { error: (e) => { throw new Error(e.message); }, warn: () => {} };
  const out = plugin.transform.call(context, fs.readFileSync(grammar, 'utf8'), grammar);
  assert.match(out.code, /export default Calc;/);
  assert.match(fs.readFileSync(path.join(dir, 'calc.d.y.ts'), 'utf8'), /^export default Calc;$/m);
  fs.writeFileSync(path.join(dir, 'main.ts'), "import Calc from './calc.y';\nconst p = new Calc();\np.parse(Calc.NUM, 2);\nconst r: number | undefined = p.parse(0);\nexport { r };\n");
  fs.writeFileSync(path.join(dir, 'bad.ts'), "import Calc from './calc.y';\nnew Calc().parse(Calc.NUM, 'two');\nexport {};\n");
  const tsc = (file, extra) => spawnSync(process.execPath, [path.join(here, 'typescript', 'bin', 'tsc'), '--strict', '--noEmit',
    '--module', 'preserve', '--moduleResolution', 'bundler', '--target', 'es2022', ...extra, file], { cwd: dir, encoding: 'utf8' });
  const ok = tsc('main.ts', ['--allowArbitraryExtensions']);
  assert.strictEqual(ok.status, 0, ok.stdout + ok.stderr);
  assert.match(tsc('bad.ts', ['--allowArbitraryExtensions']).stdout, /bad\.ts\(2,\d+\): error TS2345/);
  fs.rmSync(dir, { recursive: true, force: true });
});
