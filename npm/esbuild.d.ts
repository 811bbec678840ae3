// The esbuild plugin of vesk: grammar files imported become parsers.
import type { VeskPluginOptions } from './index.js';

declare namespace vesk {
  interface OnLoadResult {
    contents?: string;
    loader?: 'js';
    resolveDir?: string;
    errors?: { text: string; location: { file: string; line?: number; column?: number } }[];
    warnings?: { text: string; location: { file: string } }[];
  }
  interface PluginBuild {
    onLoad(options: { filter: RegExp }, callback: (args: { path: string }) => Promise<OnLoadResult | undefined>): void;
  }
  interface Plugin {
    name: string;
    setup(build: PluginBuild): void;
  }
  type Options = VeskPluginOptions;
}

/** The plugin: `plugins: [vesk()]` in esbuild's build options. */
declare function vesk(options?: VeskPluginOptions): vesk.Plugin;

export = vesk;
