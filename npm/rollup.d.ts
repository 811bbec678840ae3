// The Rollup and Vite plugin of vesk: grammar files imported become parsers.
import type { VeskPluginOptions } from './index.js';

declare namespace vesk {
  interface TransformContext {
    error(error: { message: string; id?: string; loc?: { file?: string; line: number; column: number } }): never;
    warn(warning: { message: string; id?: string }): void;
  }
  interface Plugin {
    name: string;
    enforce: 'pre';
    transform(
      this: TransformContext,
      code: string,
      id: string,
    ): { code: string; map: string | null; moduleType: 'js' } | null;
  }
  type Options = VeskPluginOptions;
}

/** The plugin: `plugins: [vesk()]` in rollup.config.js or vite.config.js. */
declare function vesk(options?: VeskPluginOptions): vesk.Plugin;

export = vesk;
