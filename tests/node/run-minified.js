// Runs a Node test file on minified parsers (VESK_MINIFY=1). The minifier is
// an npm module of tests/package.json: without it the run is skipped (exit
// status 77, which ctest reports as skipped), or fails with CI=true.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');

const terser = path.join(__dirname, '..', 'node_modules', 'terser', 'bin', 'terser');
if (!fs.existsSync(terser)) {
  const why = `no minifier: run npm ci in ${path.join(__dirname, '..')}`;
  if (process.env.CI === 'true') {
    console.error(`${why}; CI=true needs it`);
    process.exit(1);
  }
  console.log(`skipped: ${why}`);
  process.exit(77);
}
const r = spawnSync(process.execPath, ['--test', process.argv[2]],
  { stdio: 'inherit', env: { ...process.env, VESK_MINIFY: '1' } });
process.exit(r.status === null ? 1 : r.status);
