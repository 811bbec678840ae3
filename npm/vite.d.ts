// The Vite plugin of vesk: the Rollup plugin, which Vite runs as it is.
import vesk = require('./rollup.js');

export = vesk;
