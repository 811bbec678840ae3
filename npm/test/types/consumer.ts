// A user of the package, checked with tsc --strict: the declarations fit
// the calls the README shows and the bundlers' own plugin types.
import { generate, run, type GenerateResult, type VeskPluginOptions } from 'vesk';
import veskRollup = require('vesk/rollup');
import veskVite = require('vesk/vite');
import veskEsbuild = require('vesk/esbuild');
import veskLoader = require('vesk/webpack');
import type { Plugin as RollupPlugin } from 'rollup';
import type { PluginOption as VitePlugin } from 'vite' with { 'resolution-mode': 'import' };
import type { Plugin as EsbuildPlugin } from 'esbuild';
import type { Configuration } from 'webpack';

const text: GenerateResult = generate('%name Calc\nexpr ::= NUM.\n', { fileName: 'calc.y', options: ['-q'], esm: true });
const parser: string | null = text.parser;
const bytes = generate(new Uint8Array(0), { binary: true });
const raw: Uint8Array | null = bytes.files['calc.js'] ?? null;
const line: number | undefined = text.diagnostics[0]?.line;
const status: number = run(['-s', 'calc.y'], { cwd: '.', stdio: 'inherit' }).status;

const options: VeskPluginOptions = { include: /\.grammar$/, options: ['-l'], format: 'esm' };
const rollupPlugin: RollupPlugin = veskRollup(options);
const vitePlugins: VitePlugin[] = [veskVite()];
const esbuildPlugin: EsbuildPlugin = veskEsbuild({ include: (file) => file.endsWith('.y') });
const webpackConfig: Configuration = {
  module: { rules: [{ test: /\.y$/, loader: 'vesk/webpack', options: { format: 'cjs' } satisfies veskLoader.Options }] },
};

// @ts-expect-error: the grammar is text or bytes
generate(42);
// @ts-expect-error: options are strings
run([1]);
// @ts-expect-error: there are two formats
veskRollup({ format: 'umd' });

export { parser, raw, line, status, rollupPlugin, vitePlugins, esbuildPlugin, webpackConfig };
