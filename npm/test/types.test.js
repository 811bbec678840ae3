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
