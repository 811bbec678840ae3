'use strict';
// The Vite plugin of vesk: the Rollup plugin, which Vite runs as it is.
module.exports = require('./rollup.js');
