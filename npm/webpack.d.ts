// The webpack loader of vesk: grammar files imported become parsers.
import type { VeskPluginOptions } from './index.js';

declare namespace veskLoader {
  interface LoaderContext {
    resourcePath: string;
    getOptions(): VeskPluginOptions;
    callback(error: Error | null, content?: string, sourceMap?: string): void;
    emitWarning(warning: Error): void;
  }
  type Options = VeskPluginOptions;
}

/** The loader: `{ test: /\.y$/, loader: 'vesk/webpack' }` in module.rules. */
declare function veskLoader(this: veskLoader.LoaderContext, source: string): void;

export = veskLoader;
