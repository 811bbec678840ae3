#!/usr/bin/env node
// Runs the golden cases: each subdirectory of this folder is one whole-program
// case (see README.md). Usage: node run.js <vesk-binary> [case ...]
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const CASES_DIR = __dirname;
const SOURCE_DIR = path.resolve(__dirname, '..', '..');
// Files of a case directory that describe the case rather than feed it.
const CONTROL = new Set(['args', 'stdout', 'stderr', 'status', 'absent', 'expect', 'contains', 'lacks']);

// Splits the args line into words; double quotes group words with blanks.
function splitArgs(line) {
  const words = [];
  const re = /"([^"]*)"|(\S+)/g;
  let m;
  while ((m = re.exec(line)) !== null) words.push(m[1] !== undefined ? m[1] : m[2]);
  return words.map((w) => w.split('@SOURCE_DIR@').join(SOURCE_DIR));
}

function readIfExists(file) {
  return fs.existsSync(file) ? fs.readFileSync(file) : null;
}

// Describes where two buffers first differ, line by line.
function describeDiff(what, expected, actual) {
  const e = expected.toString('latin1').split('\n');
  const a = actual.toString('latin1').split('\n');
  let i = 0;
  while (i < e.length && i < a.length && e[i] === a[i]) i++;
  const show = (lines) =>
    lines.slice(Math.max(0, i - 2), i + 3)
      .map((l, k) => `      ${Math.max(0, i - 2) + k + 1}: ${JSON.stringify(l)}`)
      .join('\n');
  return `  ${what} differs at line ${i + 1}\n    expected:\n${show(e)}\n    actual:\n${show(a)}`;
}

function runCase(vesk, name) {
  const caseDir = path.join(CASES_DIR, name);
  const problems = [];
  const argsFile = path.join(caseDir, 'args');
  if (!fs.existsSync(argsFile)) {
    return [`  case directory has no "args" file: ${caseDir}`];
  }
  const args = splitArgs(fs.readFileSync(argsFile, 'utf8').split('\n')[0]);

  const work = fs.mkdtempSync(path.join(os.tmpdir(), `vesk-golden-${name}-`));
  for (const entry of fs.readdirSync(caseDir)) {
    if (CONTROL.has(entry)) continue;
    fs.cpSync(path.join(caseDir, entry), path.join(work, entry), { recursive: true });
  }

  const r = spawnSync(vesk, args, { cwd: work, maxBuffer: 1 << 30, timeout: 600000 });
  if (r.error) {
    problems.push(`  could not run ${vesk}: ${r.error.message}`);
  } else if (r.status === null) {
    problems.push(`  killed by signal ${r.signal}`);
  } else {
    const statusText = readIfExists(path.join(caseDir, 'status'));
    const wantStatus = statusText === null ? 0 : parseInt(statusText.toString(), 10);
    if (r.status !== wantStatus) problems.push(`  exit status ${r.status}, expected ${wantStatus}`);
    for (const stream of ['stdout', 'stderr']) {
      const want = readIfExists(path.join(caseDir, stream)) || Buffer.alloc(0);
      if (!want.equals(r[stream])) problems.push(describeDiff(stream, want, r[stream]));
    }
    const expectDir = path.join(caseDir, 'expect');
    if (fs.existsSync(expectDir)) {
      for (const file of fs.readdirSync(expectDir)) {
        const got = readIfExists(path.join(work, file));
        if (got === null) {
          problems.push(`  output file ${file} was not written`);
          continue;
        }
        const want = fs.readFileSync(path.join(expectDir, file));
        if (!want.equals(got)) problems.push(describeDiff(file, want, got));
      }
    }
    // "FILE<TAB>TEXT" lines: TEXT must occur in the output FILE (contains) or
    // must not (lacks); the file must have been written either way.
    for (const [control, want] of [['contains', true], ['lacks', false]]) {
      const lines = readIfExists(path.join(caseDir, control));
      if (lines === null) continue;
      for (const line of lines.toString().split('\n').filter(Boolean)) {
        const tab = line.indexOf('\t');
        const file = line.slice(0, tab), text = line.slice(tab + 1);
        const got = tab < 0 ? null : readIfExists(path.join(work, file));
        if (got === null) {
          problems.push(`  ${control}: output file ${file} was not written`);
        } else if (got.toString().includes(text) !== want) {
          problems.push(`  ${file} ${want ? 'lacks' : 'holds'} ${JSON.stringify(text)}`);
        }
      }
    }
    const absent = readIfExists(path.join(caseDir, 'absent'));
    if (absent !== null) {
      for (const file of absent.toString().split('\n').map((s) => s.trim()).filter(Boolean)) {
        if (fs.existsSync(path.join(work, file))) problems.push(`  file ${file} must not exist`);
      }
    }
  }
  if (problems.length === 0) {
    fs.rmSync(work, { recursive: true, force: true });
  } else {
    problems.push(`  work directory kept: ${work}`);
  }
  return problems;
}

function main() {
  const [vesk, ...wanted] = process.argv.slice(2);
  if (!vesk) {
    console.error('usage: node run.js <vesk-binary> [case ...]');
    process.exit(2);
  }
  const binary = path.resolve(vesk);
  const names = wanted.length > 0 ? wanted : fs.readdirSync(CASES_DIR)
    .filter((n) => fs.statSync(path.join(CASES_DIR, n)).isDirectory()).sort();
  let failed = 0;
  for (const name of names) {
    const problems = fs.existsSync(path.join(CASES_DIR, name))
      ? runCase(binary, name) : [`  no such case directory: ${name}`];
    if (problems.length === 0) {
      console.log(`ok   ${name}`);
    } else {
      failed++;
      console.log(`FAIL ${name}\n${problems.join('\n')}`);
    }
  }
  console.log(`${names.length - failed} of ${names.length} golden cases passed`);
  process.exit(failed > 0 ? 1 : 0);
}

main();
