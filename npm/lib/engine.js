'use strict';
// One run of the generator: a fresh WebAssembly instance of the one compiled
// module, its files either in memory or the host's, its streams captured.

const fs = require('fs');
const path = require('path');

const DIST = path.join(__dirname, '..', 'dist');
const TEMPLATES = ['veskpar.js', 'veskpar-esm.js'];

// The two builds of the program, each a module and its glue: the lean one
// that every run starts with, and the full one, to which the lean one hands
// a run that needs the conflict explanations (-e, --explain-all), the
// built-in lexer (%lexer), the error messages (%error_messages,
// --list-errors, --update-errors), the declarations (-t), the source map
// (-M), the reprint (-g), the statistics (-s) or the help (--help), or
// whose grammar has over 100
// rules (note [the lean build] in driver/run.cc). The lean one hands over
// before it has written any file; what it printed is dropped, and the full
// one runs afresh.
// Each glue is required by a literal name, so that tools that follow
// requires (bundlers, tracers of a package's files) see both.
const BUILDS = {
  lean: { wasm: 'vesk.wasm', glue: () => require('../dist/vesk-wasm.js') },
  full: { wasm: 'vesk-full.wasm', glue: () => require('../dist/vesk-full-wasm.js') },
};

let templateTexts = null;

// Each module is compiled once per process, when a run first needs it;
// every run instantiates it anew, so each run starts from the program's
// initial state.
function compiledModule(build) {
  if (!build.compiled) build.compiled = new WebAssembly.Module(fs.readFileSync(path.join(DIST, build.wasm)));
  return build.compiled;
}

function templates() {
  if (!templateTexts) templateTexts = TEMPLATES.map((name) => [name, fs.readFileSync(path.join(DIST, name))]);
  return templateTexts;
}

// A growing byte buffer for one output stream.
class Bytes {
  constructor() {
    this.buf = new Uint8Array(4096);
    this.length = 0;
  }
  push(byte) {
    if (this.length === this.buf.length) {
      const bigger = new Uint8Array(this.buf.length * 2);
      bigger.set(this.buf);
      this.buf = bigger;
    }
    this.buf[this.length++] = byte;
  }
  take() {
    const out = Buffer.from(this.buf.buffer, 0, this.length);
    this.buf = new Uint8Array(4096);
    this.length = 0;
    return out;
  }
}

// Runs the program once with `args` (the arguments after its name).
// `prepare(FS)` lays out the files before the run; `sink(fd, bytes)`, when
// given, receives the output of each stream as it is written, in the order
// the program wrote it (else both streams are returned whole).
// Returns { status, stdout, stderr, FS }.
// `start: 'full'` skips the lean build, for a run that it would hand over
// anyway; `only` ('lean' or 'full') runs that build alone, for the tests.
function runOnce(args, { prepare, sink, templateDir, start, only }) {
  if (only || start === 'full') return runBuild(BUILDS[only || start], args, { prepare, sink, templateDir });
  // The lean build's output reaches the sink only once it is known to be
  // the run's, in the order written.
  const held = sink ? [] : null;
  const lean = runBuild(BUILDS.lean, args, { prepare, sink: held && ((fd, bytes) => held.push([fd, bytes])), templateDir });
  if (lean.handedOver) return runBuild(BUILDS.full, args, { prepare, sink, templateDir });
  if (held) for (const [fd, bytes] of held) sink(fd, bytes);
  return lean;
}

// One run of one build; handedOver says the lean build handed it over.
function runBuild(build, args, { prepare, sink, templateDir }) {
  const createVesk = build.glue();
  const streams = { 1: new Bytes(), 2: new Bytes() };
  let last = 0;
  const flush = (fd) => {
    if (sink && streams[fd].length) sink(fd, streams[fd].take());
  };
  const put = (fd) => (byte) => {
    if (byte === null || byte === undefined) return;
    if (sink && last !== fd) {
      if (last) flush(last);
      last = fd;
    }
    streams[fd].push(byte);
    if (sink && streams[fd].length >= 65536) flush(fd);
  };
  let status = null;
  const M = {
    noInitialRun: true,
    thisProgram: 'vesk',
    arguments: [],
    // The program's exit unwinds to here instead of ending the process.
    quit: (code, toThrow) => {
      throw toThrow;
    },
    onExit: (code) => {
      status = code;
    },
    instantiateWasm(imports, receive) {
      const instance = new WebAssembly.Instance(compiledModule(build), imports);
      receive(instance);
      return instance.exports;
    },
    stdin: () => null,
    stdout: put(1),
    stderr: put(2),
    print: () => {},
    printErr: (text) => {
      for (const b of Buffer.from(text + '\n')) put(2)(b);
    },
    // The default template is found beside the program, as a program that
    // was invoked by its bare name finds it along PATH. The environment is
    // read when the instance starts, so it is set before that.
    preRun: [
      (mod) => {
        mod.ENV.PATH = templateDir;
      },
    ],
  };
  createVesk(M);
  const FS = M.FS;
  prepare(FS);
  try {
    M.callMain(args.map(String));
  } catch (e) {
    // A trap inside the program (it cannot happen in a sound run).
    const message = `vesk: internal error: ${e && e.message ? e.message : e}\n`;
    for (const b of Buffer.from(message)) put(2)(b);
    status = 1;
  }
  if (status === null) status = 1;
  if (M.handedOver) return { handedOver: true };
  flush(1);
  flush(2);
  return { status, stdout: streams[1].take(), stderr: streams[2].take(), FS };
}

// The in-memory file system's own devices behave as the host's do where
// the program can tell: /dev/null is an empty file that can be sought in
// (the program measures a file by seeking to its end), so that a grammar
// /dev/null is an empty grammar.
function hostDevices(FS) {
  const devNull = FS.getDevice(FS.makedev(1, 3));
  if (devNull && !devNull.stream_ops.llseek) devNull.stream_ops.llseek = () => 0;
}

// Mounts the host's directories over the in-memory root at their own paths,
// so that every name the program is given means what it means on the host.
// A symbolic link on the host reads as the host has it: the file system's
// own reading makes its target relative to the mounted folder, which sends
// it elsewhere, while the host's target, absolute or relative to the link's
// folder, means the same here as on the host.
//
// A working folder that does not exist (or no longer does) is met as a
// process whose folder was removed meets it: an empty folder in which no
// relative name is found, while absolute names still are.
function mountHost(FS, cwd) {
  const NODEFS = FS.filesystems.NODEFS;
  NODEFS.node_ops.readlink = (node) => {
    try {
      return fs.readlinkSync(NODEFS.realPath(node));
    } catch (e) {
      if (!e.code) throw e;
      throw new FS.ErrnoError(NODEFS.convertNodeCode(e));
    }
  };
  for (const name of fs.readdirSync('/')) {
    if (name === 'dev' || name === 'proc') continue;
    const host = '/' + name;
    let st;
    try {
      st = fs.statSync(host);
    } catch {
      continue;
    }
    if (!st.isDirectory()) continue;
    try {
      FS.mkdir(host);
    } catch {
      // already there (the in-memory root has /tmp and /home)
    }
    try {
      FS.mount(FS.filesystems.NODEFS, { root: host }, host);
    } catch {
      // a directory that cannot be mounted stays out of reach, as an
      // unreadable one would be
    }
  }
  let isFolder = false;
  try {
    isFolder = fs.statSync(cwd).isDirectory();
  } catch {
    // missing, or out of reach
  }
  if (isFolder) {
    FS.chdir(cwd);
  } else {
    FS.mkdir(MISSING_CWD);
    FS.chdir(MISSING_CWD);
  }
}

// The empty folder that stands for a working folder that does not exist:
// at the in-memory root, where no host folder is mounted over it.
const MISSING_CWD = '/vesk-missing-folder';

// This process's working folder, or null when it was removed (Node then
// cannot name it).
function currentFolder() {
  try {
    return process.cwd();
  } catch {
    return null;
  }
}

// Runs the program on the host's files, exactly as the command does.
function runOnHost(args, { cwd, sink } = {}) {
  const folder = cwd === undefined ? currentFolder() : path.resolve(currentFolder() || '/', cwd);
  const r = runOnce(args, {
    sink,
    templateDir: DIST,
    prepare: (FS) => {
      hostDevices(FS);
      mountHost(FS, folder || MISSING_CWD);
    },
  });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// The run's directory sits one level below a root of its own, so that a
// relative name reaching above it ("../up/g.y") stays under that root and is
// told apart from an absolute one.
const MEM_ROOT = '/vesk-run';
const MEM_CWD = `${MEM_ROOT}/cwd`;
const MEM_TEMPLATES = '/vesk';

// The name a run in memory gives back for the file at `full`: relative to
// the run's directory when it was named relative to it, else absolute.
function memoryName(full) {
  if (full !== MEM_ROOT && !full.startsWith(MEM_ROOT + '/')) return full;
  return path.posix.relative(MEM_CWD, full);
}

// The name given back for the file the program names `name`.
function outputName(name) {
  return memoryName(path.posix.resolve(MEM_CWD, name));
}

function mkdirs(FS, dir) {
  let at = '';
  for (const part of dir.split('/').filter(Boolean)) {
    at += '/' + part;
    try {
      FS.mkdir(at);
    } catch {
      // exists
    }
  }
}

function writeFile(FS, name, content) {
  const full = path.posix.resolve(MEM_CWD, name);
  mkdirs(FS, path.posix.dirname(full));
  FS.writeFile(full, typeof content === 'string' ? Buffer.from(content) : content);
  return full;
}

// Every regular file under `dir` with its contents.
function listFiles(FS, dir, out = new Map()) {
  for (const name of FS.readdir(dir)) {
    if (name === '.' || name === '..') continue;
    const full = dir === '/' ? '/' + name : dir + '/' + name;
    if (full === '/dev' || full === '/proc' || full === MEM_TEMPLATES) continue;
    const st = FS.stat(full);
    if (FS.isDir(st.mode)) listFiles(FS, full, out);
    else if (FS.isFile(st.mode)) out.set(full, FS.readFile(full));
  }
  return out;
}

// Runs the program on files in memory: `inputs` maps names (relative to the
// run's directory, or absolute) to contents; `how` as runOnce takes it
// ({ start, only }). Returns the status, both streams and every file the
// run wrote or changed, named as the inputs are.
function runInMemory(args, inputs, how = {}) {
  let before = null;
  const r = runOnce(args, {
    ...how,
    templateDir: MEM_TEMPLATES,
    prepare: (FS) => {
      hostDevices(FS);
      mkdirs(FS, MEM_TEMPLATES);
      for (const [name, text] of templates()) FS.writeFile(`${MEM_TEMPLATES}/${name}`, text);
      mkdirs(FS, MEM_CWD);
      for (const [name, content] of Object.entries(inputs)) writeFile(FS, name, content);
      FS.chdir(MEM_CWD);
      before = listFiles(FS, '/');
    },
  });
  if (r.handedOver) return { handedOver: true };
  const files = {};
  for (const [full, bytes] of listFiles(r.FS, '/')) {
    const old = before.get(full);
    // FS.readFile returned a copy of its own: view it, do not copy it again.
    const got = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
    if (old && Buffer.from(old.buffer, old.byteOffset, old.length).equals(got)) continue;
    files[memoryName(full)] = got;
  }
  return { status: r.status, stdout: r.stdout, stderr: r.stderr, files };
}

module.exports = { runOnHost, runInMemory, outputName, DIST };
