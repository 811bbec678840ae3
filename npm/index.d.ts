// Types of the vesk package: the generator's API and its bundler plugins.

/** Contents of a file: text, or bytes (a Buffer is a Uint8Array). */
export type FileContents = string | Uint8Array | ArrayBuffer;

export interface GenerateOptions {
  /** The grammar's file name, as messages and line directives name it; the outputs are named after it. Inside the run's folder ("calc.y", "src/calc.y"): a name outside it is refused. Default "grammar.y". */
  fileName?: string;
  /** Command-line options, e.g. ["-q", "-l"]. */
  options?: readonly string[];
  /** Further input files by name (relative to the run's directory, or absolute), e.g. a template given with -T. */
  files?: Readonly<Record<string, FileContents>>;
  /** Write the parser as an ES module (its default export is the parser) instead of CommonJS. */
  esm?: boolean;
  /** Return the streams and files as bytes instead of text. */
  binary?: boolean;
}

/** A message of the form "file:line: message". */
export interface Diagnostic {
  file: string;
  line: number;
  message: string;
}

export interface GenerateResult<T extends string | Uint8Array = string> {
  /** The exit status the command would have: 0, the number of errors, or 1. */
  status: number;
  stdout: T;
  stderr: T;
  /** The located messages of standard error. */
  diagnostics: Diagnostic[];
  /** Every file the run wrote, by name (relative to the run's directory). */
  files: Record<string, T>;
  /** The parser file (e.g. "calc.js" for "calc.y"), or null when none was written. */
  parser: T | null;
  /** The report file (e.g. "calc.out"), or null when none was written. */
  report: T | null;
}

/** Generates a parser from grammar text, in memory: nothing on disk is read or written. */
export function generate(grammar: FileContents, options?: GenerateOptions & { binary?: false }): GenerateResult<string>;
export function generate(grammar: FileContents, options: GenerateOptions & { binary: true }): GenerateResult<Uint8Array>;
export function generate(grammar: FileContents, options?: GenerateOptions): GenerateResult<string> | GenerateResult<Uint8Array>;

export interface RunOptions {
  /** The directory the run takes relative names from. Default: the current directory. */
  cwd?: string;
  /** "pipe" (default): return both streams; "inherit": write them to this process's streams as they come. */
  stdio?: 'pipe' | 'inherit';
}

export interface RunResult {
  status: number;
  /** Empty with stdio "inherit". */
  stdout: string;
  /** Empty with stdio "inherit". */
  stderr: string;
}

/** Runs the program on files exactly as the vesk command does; `args` are the arguments after the program's name. */
export function run(args: readonly string[], options?: RunOptions): RunResult;

/** Options of the Rollup, Vite and esbuild plugins and the webpack loader. */
export interface VeskPluginOptions {
  /** Which imported files are grammars. Default /\.y$/. */
  include?: RegExp | ((file: string) => boolean);
  /** Command-line options for each grammar, e.g. ["-l"]. The report is not written (-q). */
  options?: readonly string[];
  /** "esm" (default): the parser is an ES module; "cjs": a CommonJS module. */
  format?: 'esm' | 'cjs';
  /** Conflicts (resolved as the report shows) warn instead of failing the build. Default false. */
  allowConflicts?: boolean;
  /** Write the parser's TypeScript declarations beside the grammar (calc.d.y.ts for calc.y), for TypeScript's allowArbitraryExtensions. Default false. */
  declarations?: boolean;
}
