// The source map of -M: read back with the source-map library, every line
// of code copied from the grammar (rule code, %include, %code, %syntax_error,
// destructors, the lexer's value code) points to its grammar line and the template's own lines to
// nothing; and with node --enable-source-maps an exception thrown in that
// code is reported at gram.y:LINE.  With and without line directives, and
// for the ES module template.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { generate, skipUnless } = require('./helpers');

let sourceMap = null;
try {
  sourceMap = require(path.join(__dirname, '..', 'node_modules', 'source-map'));
} catch (e) {
  sourceMap = null;
}
const noLibrary = skipUnless(sourceMap, 'source-map is not installed (npm ci in tests/)');

// Each thrower carries a marker "boom-<name>" on its own line.
const GRAMMAR = `%name Calc
%include {
function helper(x) {
  if (x === 99) throw new Error('boom-include');
  return x;
}
}
%token_destructor {
  if ($$ === 77) throw new Error('boom-destructor');
}
%syntax_error { throw new Error('boom-syntax'); }
%lexer {
  NUM "[0-9]+" {
    if (text === '666') throw new Error('boom-lexer');
    return Number(text);
  }
  PLUS '+'  BANG '!'
}
%left PLUS.

prog(A) ::= expr(B). { A = B; }


expr(A) ::= expr(B) PLUS expr(C). {
  if (C === 13) {
    throw new Error('boom-plus');
  }
  A = helper(B) + C;
}
expr(A) ::= NUM(N). { if (N === 42) throw new Error('boom-num'); A = N; }
expr ::= NUM BANG.

%code {
Calc.prototype.boom = function () {
  throw new Error('boom-code');
};
}
`;

// The line (from 1) of the grammar that holds the marker.
function grammarLine(marker) {
  return GRAMMAR.split('\n').findIndex((l) => l.includes(`'${marker}'`)) + 1;
}

// The token calls that make each marker's code throw.
const TRIGGERS = {
  'boom-plus': 'p.parse(P.NUM, 1); p.parse(P.PLUS); p.parse(P.NUM, 13); p.parse(0);',
  'boom-num': 'p.parse(P.NUM, 42); p.parse(0);',
  'boom-include': 'p.parse(P.NUM, 99); p.parse(P.PLUS); p.parse(P.NUM, 1); p.parse(0);',
  'boom-destructor': 'p.parse(P.NUM, 1); p.parse(P.BANG, 77); p.parse(0);',
  'boom-syntax': 'p.parse(P.PLUS);',
  'boom-code': 'p.boom();',
  'boom-lexer': "p.parseText('1+666');",
};

// Runs each trigger in a child node with source maps on; returns the first
// frame of each stack.
function firstFrames(dir, load) {
  const frames = {};
  for (const [marker, calls] of Object.entries(TRIGGERS)) {
    const main = path.join(dir, load.file);
    fs.writeFileSync(main, `${load.head}\nconst p = new P();\n` +
      `try { ${calls} } catch (e) { console.log(e.message + '|' + e.stack.split('\\n')[1].trim()); }\n`);
    const r = spawnSync(process.execPath, ['--enable-source-maps', main], { cwd: dir, encoding: 'utf8' });
    const [message, frame] = r.stdout.trim().split('|');
    assert.equal(message, marker, r.stderr);
    frames[marker] = frame;
  }
  return frames;
}

async function checkMap(g) {
  const js = fs.readFileSync(g.js, 'utf8').split('\n');
  assert.equal(js[js.length - 2], '//# sourceMappingURL=gram.js.map');
  const raw = JSON.parse(fs.readFileSync(`${g.js}.map`, 'utf8'));
  assert.equal(raw.version, 3);
  assert.equal(raw.file, 'gram.js');
  assert.deepEqual(raw.sources, ['gram.y']);
  assert.equal(raw.mappings.split(';').length, js.length - 1, 'one group per line of the file');
  const consumer = await new sourceMap.SourceMapConsumer(raw);
  try {
    const at = (line) => consumer.originalPositionFor({ line, column: 0 });
    for (const marker of Object.keys(TRIGGERS)) {
      const line = js.findIndex((l) => l.includes(`'${marker}'`)) + 1;
      assert.ok(line > 0, marker);
      const pos = at(line);
      assert.deepEqual([pos.source, pos.line], ['gram.y', grammarLine(marker)], marker);
    }
    // Copied lines without a marker: the body of the helper, and the line
    // after the marker in the rule's code.
    const helperEnd = js.findIndex((l) => l === '  return x;') + 1;
    assert.equal(at(helperEnd).line, grammarLine('boom-include') + 1);
    const ruleEnd = js.findIndex((l) => l.includes('helper(') && l.includes('+')) + 1;
    assert.equal(at(ruleEnd).line, grammarLine('boom-plus') + 2);
    // The template's own code maps to nothing.
    for (const text of ['.prototype.yyReduceChain = function', '.prototype.reset = function']) {
      const line = js.findIndex((l) => l.includes(text)) + 1;
      assert.ok(line > 0, text);
      assert.equal(at(line).source, null, text);
    }
  } finally {
    consumer.destroy();
  }
}

const expectFrames = (frames) => {
  for (const marker of Object.keys(TRIGGERS)) {
    assert.match(frames[marker], new RegExp(`gram\\.y:${grammarLine(marker)}:\\d+\\)?$`), `${marker}: ${frames[marker]}`);
  }
};

for (const flags of [['-M'], ['-M', '-l']]) {
  test(`CommonJS parser with ${flags.join(' ')}: exceptions are reported at their grammar lines`, { skip: noLibrary }, async () => {
    const g = generate(GRAMMAR, { flags });
    await checkMap(g);
    expectFrames(firstFrames(g.dir, { file: 'main.js', head: "const P = require('./gram.js');" }));
  });
}

test('ES module parser with -m -M: exceptions are reported at their grammar lines', { skip: noLibrary }, async () => {
  const g = generate(GRAMMAR, { flags: ['-M', '-m'], template: 'esm' });
  await checkMap(g);
  fs.writeFileSync(path.join(g.dir, 'package.json'), '{ "type": "module" }\n');
  expectFrames(firstFrames(g.dir, { file: 'main.js', head: "import P from './gram.js';" }));
});

test('a grammar in another directory is named relative to the map', () => {
  const g = generate('prog ::= A.\n', { flags: ['-M'], name: 'my grammar' });
  const raw = JSON.parse(fs.readFileSync(path.join(g.dir, 'my grammar.js.map'), 'utf8'));
  assert.deepEqual([raw.file, raw.sources], ['my%20grammar.js', ['my%20grammar.y']]);
  assert.match(fs.readFileSync(path.join(g.dir, 'my grammar.js'), 'utf8'), /\n\/\/# sourceMappingURL=my%20grammar\.js\.map\n$/);
  // Run from the parent directory: the map sits beside the parser.
  const sub = path.join(g.dir, 'sub');
  fs.mkdirSync(sub);
  fs.writeFileSync(path.join(sub, 'g.y'), 'prog ::= A.\n');
  const r = spawnSync(process.env.VESK_BINARY, ['-M', `-T${path.join(path.dirname(process.env.VESK_BINARY), 'veskpar.js')}`, 'sub/g.y'], { cwd: g.dir, encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const inner = JSON.parse(fs.readFileSync(path.join(sub, 'g.js.map'), 'utf8'));
  assert.deepEqual([inner.file, inner.sources], ['g.js', ['g.y']]);
});

// Copied code holding a lone "\r", U+2028 and U+2029: the engine ends a
// line at each, the grammar's lines end at "\n" only (as the reader counts
// them for its messages and directives).
const ODD = '%include {\nfunction f() {\r  return 1;\r}\u2028// after a line separator\n}\n' +
  "prog(A) ::= expr(B). { A = B; }\n" +
  "expr(A) ::= NUM(N). { const s = '\u2028\u2029'; /* \r */\r if (N === 1) throw new Error('boom-odd'); A = f() + N; }\n" +
  "expr(A) ::= expr(B) PLUS NUM(N). {\u2029\r\n  if (N === 2) throw new Error('boom-late');\n  A = B + N;\n}\n";

test('a lone CR, U+2028 and U+2029 in copied code end lines as the engine ends them', { skip: noLibrary }, async () => {
  const g = generate(ODD, { flags: ['-M'] });
  const text = fs.readFileSync(g.js, 'utf8');
  const lines = text.split(/\r\n|[\r\n\u2028\u2029]/);
  // Every directive naming the parser file names the line after it.
  let named = 0;
  lines.forEach((l, i) => {
    const m = /^\/\/ line (\d+) "gram\.js"$/.exec(l);
    if (m) {
      assert.equal(Number(m[1]), i + 2, `directive on line ${i + 1}`);
      named++;
    }
  });
  assert.ok(named >= 3);
  const raw = JSON.parse(fs.readFileSync(`${g.js}.map`, 'utf8'));
  assert.equal(raw.mappings.split(';').length, lines.length - 1, 'one group per line of the file');
  const gline = (marker) => ODD.split('\n').findIndex((l) => l.includes(`'${marker}'`)) + 1;
  const consumer = await new sourceMap.SourceMapConsumer(raw);
  try {
    for (const marker of ['boom-odd', 'boom-late']) {
      const line = lines.findIndex((l) => l.includes(`'${marker}'`)) + 1;
      assert.equal(consumer.originalPositionFor({ line, column: 0 }).line, gline(marker), marker);
    }
  } finally {
    consumer.destroy();
  }
  // The engine agrees: node reports each exception at its grammar line.
  const calls = { 'boom-odd': 'p.parse(P.NUM, 1);', 'boom-late': 'p.parse(P.NUM, 5); p.parse(P.PLUS); p.parse(P.NUM, 2);' };
  for (const [marker, call] of Object.entries(calls)) {
    fs.writeFileSync(path.join(g.dir, 'main.js'), "const P = require('./gram.js');\nconst p = new P();\n" +
      `try { ${call} } catch (e) { console.log(e.message + '|' + e.stack.split('\\n')[1].trim()); }\n`);
    const r = spawnSync(process.execPath, ['--enable-source-maps', 'main.js'], { cwd: g.dir, encoding: 'utf8' });
    const [message, frame] = r.stdout.trim().split('|');
    assert.equal(message, marker, r.stderr);
    assert.match(frame, new RegExp(`gram\\.y:${gline(marker)}:\\d+\\)?$`), `${marker}: ${frame}`);
  }
});

test('a grammar file name holding line ends: the line directives stay comments', () => {
  const name = 'odd\nna\rme\u2028x';
  const g = generate('prog(A) ::= NUM(N). { A = N + 1; }\n', { name });
  const js = path.join(g.dir, `${name}.js`);
  const r = spawnSync(process.execPath, ['--check', js], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const text = fs.readFileSync(js, 'utf8');
  assert.ok(text.includes('// line 1 "odd\\nna\\rme\\u2028x.y"\n'), 'the name escaped');
  const P = require(js);
  const p = new P();
  p.parse(P.NUM, 1);
  assert.equal(p.parse(0), 2);
});

// Two rules whose code is the same text after the labels are replaced, and
// two symbols with the same destructor text, share one copy in a parser
// without a map; with -M each keeps its own, so each exception names its
// own grammar line.
test('with -M, rules and destructors of equal code each map to their own line', () => {
  const twins = `%name Twin
%destructor a { if ($$ === 5) throw new Error('boom'); }
%destructor b { if ($$ === 5) throw new Error('boom'); }
%syntax_error { }
prog ::= a Z.
prog ::= b Y.
a(A) ::= X(B). { if (B === 1) throw new Error('boom'); A = B; }
b(A) ::= W(B). { if (B === 1) throw new Error('boom'); A = B; }
`;
  const lineOf = (start) => twins.split('\n').findIndex((l) => l.startsWith(start)) + 1;
  const cases = [
    ['p.parse(P.X, 1); p.parse(P.Z);', lineOf('a(A)')],
    ['p.parse(P.W, 1); p.parse(P.Y);', lineOf('b(A)')],
    ['p.parse(P.X, 5); p.parse(0);', lineOf('%destructor a')],
    ['p.parse(P.W, 5); p.parse(0);', lineOf('%destructor b')],
  ];
  for (const flags of [['-M'], ['-M', '-l']]) {
    const g = generate(twins, { flags });
    for (const [calls, line] of cases) {
      const main = path.join(g.dir, 'main.js');
      fs.writeFileSync(main, "const P = require('./gram.js');\nconst p = new P();\n" +
        `try { ${calls} } catch (e) { console.log(e.message + '|' + e.stack.split('\\n')[1].trim()); }\n`);
      const r = spawnSync(process.execPath, ['--enable-source-maps', main], { cwd: g.dir, encoding: 'utf8' });
      const [message, frame] = r.stdout.trim().split('|');
      assert.equal(message, 'boom', r.stderr);
      assert.match(frame, new RegExp(`gram\\.y:${line}:\\d+\\)?$`), `${flags} ${calls}: ${frame}`);
    }
  }
});
