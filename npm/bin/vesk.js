#!/usr/bin/env node
'use strict';
// The vesk command: the generator, built to WebAssembly, run on the host's
// files with this process's streams and exit status.
// One run compiles the program once and runs it once: the baseline
// compiler alone serves it best. With the optimising tier on, V8 spends
// about 100 ms at exit finishing optimised code that would never run.
require('v8').setFlagsFromString('--liftoff-only');
const { run } = require('../index.js');

// A reader that went away (vesk -g big.y | head) ends the output quietly.
process.stdout.on('error', (e) => {
  if (e.code !== 'EPIPE') throw e;
});
process.exitCode = run(process.argv.slice(2), { stdio: 'inherit' }).status;
