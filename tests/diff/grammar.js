// A reader of the rules of a grammar file, written apart from the generator
// so that the differential test does not take the generator's own reading on
// trust, and the Bison form of those rules.
//
// Read: rules with aliases, compounds (A|B, A/B), code blocks, precedence
// marks, %left/%right/%nonassoc, %start_symbol, %token_class, and the
// %ifdef/%ifndef/%endif pass (every %ifdef region is dropped, every %ifndef
// region kept). Every other declaration is skipped with its argument.
// %fallback and %wildcard are read but make the grammar unfit for Bison.
'use strict';

const isUpper = (c) => c >= 'A' && c <= 'Z';
const isLower = (c) => c >= 'a' && c <= 'z';
const isLetter = (c) => isUpper(c) || isLower(c);
const isDigit = (c) => c >= '0' && c <= '9';
const isIdent = (c) => isLetter(c) || isDigit(c) || c === '_';
const isSpace = (c) => c === ' ' || c === '\t' || c === '\n' || c === '\v' || c === '\f' || c === '\r';

// Drops the %ifdef regions and blanks the directive lines.
function preprocess(text) {
  const b = text.split('');
  let depth = 0;
  let start = 0;
  for (let i = 0; i < b.length; i++) {
    if (b[i] !== '%' || (i > 0 && b[i - 1] !== '\n')) continue;
    const rest = text.slice(i, i + 8);
    let kind = null;
    if (/^%endif\s/.test(rest)) kind = 'endif';
    else if (/^%ifdef\s/.test(rest)) kind = 'ifdef';
    else if (/^%ifndef\s/.test(rest)) kind = 'ifndef';
    if (!kind) continue;
    if (kind === 'endif') {
      if (depth > 0 && --depth === 0) {
        for (let j = start; j < i; j++) if (b[j] !== '\n') b[j] = ' ';
      }
    } else if (depth > 0) {
      depth++;
    } else if (kind === 'ifdef') {
      depth = 1;
      start = i;
    }
    for (let j = i; j < b.length && b[j] !== '\n'; j++) b[j] = ' ';
  }
  if (depth > 0) throw new Error('unterminated %ifdef');
  return b.join('');
}

// The tokens of the text: {text, line}.
function tokenize(text) {
  const toks = [];
  let i = 0;
  let line = 1;
  const n = text.length;
  while (i < n) {
    const c = text[i];
    if (c === '\0') break;
    if (isSpace(c)) {
      if (c === '\n') line++;
      i++;
      continue;
    }
    if (c === '/' && text[i + 1] === '/') {
      while (i < n && text[i] !== '\n') i++;
      continue;
    }
    if (c === '/' && text[i + 1] === '*') {
      let j = i + 2;
      while (j < n && !(text[j] === '/' && text[j - 1] === '*')) {
        if (text[j] === '\n') line++;
        j++;
      }
      i = j + 1;
      continue;
    }
    const start = i;
    const tline = line;
    if (c === '"') {
      i++;
      while (i < n && text[i] !== '"') {
        if (text[i] === '\n') line++;
        i++;
      }
      toks.push({ text: text.slice(start, i), line: tline });
      i++;
      continue;
    }
    if (c === '{') {
      let depth = 1;
      i++;
      while (i < n) {
        const d = text[i];
        if (d === '\n') line++;
        if (d === '{') depth++;
        else if (d === '}' && --depth === 0) break;
        else if (d === '/' && text[i + 1] === '*') {
          i += 2;
          while (i < n && !(text[i] === '/' && text[i - 1] === '*')) {
            if (text[i] === '\n') line++;
            i++;
          }
        } else if (d === '/' && text[i + 1] === '/') {
          while (i < n && text[i] !== '\n') i++;
          continue;
        } else if (d === "'" || d === '"') {
          i++;
          while (i < n && text[i] !== d) {
            if (text[i] === '\\') i++;
            else if (text[i] === '\n') line++;
            i++;
          }
        }
        i++;
      }
      toks.push({ text: text.slice(start, i), line: tline });
      i++;
      continue;
    }
    if (isLetter(c) || isDigit(c)) {
      while (i < n && isIdent(text[i])) i++;
    } else if (text.startsWith('::=', i)) {
      i += 3;
    } else if ((c === '|' || c === '/') && isLetter(text[i + 1] || '')) {
      i += 2;
      while (i < n && isIdent(text[i])) i++;
    } else {
      i++;
    }
    toks.push({ text: text.slice(start, i), line: tline });
  }
  return toks;
}

// Reads a grammar text. Throws on the first error: the test grammars are
// meant to be clean.
function readGrammar(text, name = 'grammar') {
  const toks = tokenize(preprocess(text));
  const g = {
    rules: [],              // {lhs, rhs: [name | {members: [...]}], mark, line}
    precs: new Map(),       // terminal -> {level, assoc}
    levels: [],             // [{assoc, syms}], in the order of the file
    classes: new Map(),     // token class -> members
    startDecl: null,
    fallback: false,
    wildcard: false,
  };
  const fail = (t, msg) => {
    throw new Error(`${name}:${t ? t.line : '?'}: ${msg}${t ? ` at "${t.text}"` : ''}`);
  };
  let k = 0;
  const next = () => toks[k++];
  const peek = () => toks[k];
  let prevRule = null;
  while (k < toks.length) {
    const t = next();
    const c = t.text[0];
    if (c === '%') {
      const kw = next();
      if (!kw) fail(t, 'declaration without keyword');
      switch (kw.text) {
        case 'left':
        case 'right':
        case 'nonassoc': {
          const level = { assoc: kw.text, syms: [] };
          g.levels.push(level);
          for (let s = next(); s && s.text !== '.'; s = next()) {
            if (!isUpper(s.text[0])) fail(s, 'precedence for a non-terminal');
            if (!g.precs.has(s.text)) {
              g.precs.set(s.text, { level: g.levels.length, assoc: kw.text });
              level.syms.push(s.text);
            }
          }
          break;
        }
        case 'token_class': {
          const cls = next();
          const members = [];
          for (let s = next(); s && s.text !== '.'; s = next()) {
            members.push(s.text[0] === '|' || s.text[0] === '/' ? s.text.slice(1) : s.text);
          }
          g.classes.set(cls.text, members);
          break;
        }
        case 'fallback':
        case 'wildcard':
          g[kw.text] = true;
          for (let s = next(); s && s.text !== '.'; s = next()) {}
          break;
        case 'type':
        case 'destructor':
          next();
          next();
          break;
        case 'start_symbol':
          g.startDecl = next().text;
          if (g.startDecl[0] === '"' || g.startDecl[0] === '{') g.startDecl = g.startDecl.slice(1);
          break;
        default:
          next();  // the one argument of a text-valued declaration
      }
      continue;
    }
    if (c === '{') {
      continue;  // a rule's code
    }
    if (c === '[') {
      const s = next();
      if (!prevRule || prevRule.mark) fail(s, 'misplaced precedence mark');
      prevRule.mark = s.text;
      if (next().text !== ']') fail(s, 'precedence mark without "]"');
      continue;
    }
    if (!isLower(c)) fail(t, 'unexpected token');
    const rule = { lhs: t.text, rhs: [], mark: null, line: t.line };
    let a = next();
    if (a.text === '(') {
      next();
      if (next().text !== ')') fail(a, 'bad alias');
      a = next();
    }
    if (a.text !== '::=') fail(a, 'expected "::="');
    for (;;) {
      const s = next();
      if (!s) fail(null, 'rule without "."');
      if (s.text === '.') break;
      if (s.text === '(') {
        next();
        if (next().text !== ')') fail(s, 'bad alias');
        continue;
      }
      if (s.text[0] === '|' || s.text[0] === '/') {
        const last = rule.rhs.length - 1;
        if (last < 0) fail(s, 'compound mark first');
        if (typeof rule.rhs[last] === 'string') rule.rhs[last] = { members: [rule.rhs[last]] };
        rule.rhs[last].members.push(s.text.slice(1));
        continue;
      }
      if (!isLetter(s.text[0])) fail(s, 'illegal right-hand symbol');
      rule.rhs.push(s.text);
    }
    g.rules.push(rule);
    prevRule = rule;
    void peek;
  }
  finish(g);
  return g;
}

// Symbols, the start symbol, the rules of each nonterminal, the precedence
// symbol of each rule (the first right-hand symbol with a precedence, or the
// mark), and the shortest derivations.
function finish(g) {
  g.nonterminals = [];
  g.terminals = [];
  const seenT = new Set();
  const addT = (s) => {
    if (!seenT.has(s)) {
      seenT.add(s);
      g.terminals.push(s);
    }
  };
  g.byLhs = new Map();
  for (const r of g.rules) {
    if (!g.byLhs.has(r.lhs)) {
      g.byLhs.set(r.lhs, []);
      g.nonterminals.push(r.lhs);
    }
    g.byLhs.get(r.lhs).push(r);
  }
  // A token class used on a right-hand side is a compound of its members.
  for (const r of g.rules) {
    r.rhs = r.rhs.map((s) => (typeof s === 'string' && g.classes.has(s) ? { members: g.classes.get(s).slice(), cls: s } : s));
    for (const s of r.rhs) {
      if (typeof s === 'string') {
        if (isUpper(s[0])) addT(s);
        else if (!g.byLhs.has(s)) throw new Error(`nonterminal ${s} has no rules`);
      } else {
        for (const m of s.members) addT(m);
      }
    }
  }
  for (const t of g.precs.keys()) addT(t);
  g.start = g.startDecl && g.byLhs.has(g.startDecl) ? g.startDecl : g.rules[0].lhs;
  for (const r of g.rules) {
    r.prec = null;
    if (r.mark) {
      r.prec = g.precs.has(r.mark) ? r.mark : null;
      r.markWithoutPrec = !g.precs.has(r.mark);
      if (!seenT.has(r.mark)) addT(r.mark);
      continue;
    }
    for (const s of r.rhs) {
      const cands = typeof s === 'string' ? [s] : s.members;
      const hit = cands.find((m) => g.precs.has(m));
      if (hit) {
        r.prec = hit;
        break;
      }
    }
  }
  shortest(g);
}

// minLen: the length of the shortest string each nonterminal derives;
// height and best: the least derivation height and a rule that achieves it,
// so that following best rules always ends.
function shortest(g) {
  const INF = Infinity;
  const minLen = new Map(g.nonterminals.map((n) => [n, INF]));
  const height = new Map(g.nonterminals.map((n) => [n, INF]));
  const best = new Map();
  const symLen = (s) => (typeof s === 'string' && !isUpper(s[0]) ? minLen.get(s) : 1);
  const symHeight = (s) => (typeof s === 'string' && !isUpper(s[0]) ? height.get(s) : 0);
  for (let changed = true; changed;) {
    changed = false;
    for (const r of g.rules) {
      let len = 0;
      let h = 0;
      for (const s of r.rhs) {
        len += symLen(s);
        h = Math.max(h, symHeight(s));
      }
      r.minLen = len;
      if (len < minLen.get(r.lhs)) {
        minLen.set(r.lhs, len);
        changed = true;
      }
      if (h + 1 < height.get(r.lhs)) {
        height.set(r.lhs, h + 1);
        best.set(r.lhs, r);
        changed = true;
      }
    }
  }
  for (const n of g.nonterminals) {
    if (minLen.get(n) === INF) throw new Error(`nonterminal ${n} derives no string`);
  }
  for (const r of g.rules) r.minLen = r.rhs.reduce((a, s) => a + symLen(s), 0);
  g.minLen = minLen;
  g.best = best;
}

// A rule as the generated parser's trace writes it: "lhs ::= a B|C".
function ruleText(r) {
  return r.lhs + ' ::=' + r.rhs.map((s) => ' ' + (typeof s === 'string' ? s : s.members.join('|'))).join('');
}

// The key of each rule for comparing reductions: the position of the first
// rule with the same text (two rules written alike cannot be told apart in
// the trace), or -1 for a unit rule (one nonterminal on the right), whose
// reduction the generator may fold into the goto and so never run.
function ruleKeys(g) {
  const first = new Map();
  return g.rules.map((r, i) => {
    if (r.rhs.length === 1 && typeof r.rhs[0] === 'string' && g.byLhs.has(r.rhs[0])) return -1;
    const t = ruleText(r);
    if (!first.has(t)) first.set(t, i);
    return first.get(t);
  });
}

// The same rules in Bison's format. Every rule with a precedence symbol gets
// an explicit %prec, since Bison would otherwise take the last terminal of the
// rule where this generator takes the first symbol with a precedence. A
// compound becomes one alternative per member. With `actions`, every
// alternative but those of unit rules calls vx_reduce with its rule's key
// (bison_harness.c).
function toBison(g, { actions = false } = {}) {
  const keys = ruleKeys(g);
  if (g.fallback || g.wildcard) throw new Error('%fallback and %wildcard have no Bison form');
  const out = [];
  out.push('/* Written by tests/diff/grammar.js. */');
  const noPrec = 'VX_NO_PRECEDENCE';
  for (let i = 0; i < g.terminals.length; i += 10) out.push('%token ' + g.terminals.slice(i, i + 10).join(' '));
  if (g.rules.some((r) => r.markWithoutPrec)) out.push('%token ' + noPrec);
  for (const l of g.levels) if (l.syms.length) out.push(`%${l.assoc} ${l.syms.join(' ')}`);
  out.push(`%start ${g.start}`);
  out.push('%%');
  // Rules in the order of the file: both tools settle an unresolved
  // reduce-reduce conflict for the rule written first.
  g.rules.forEach((r, index) => {
    let seqs = [[]];
    for (const s of r.rhs) {
      const opts = typeof s === 'string' ? [s] : s.members;
      const nextSeqs = [];
      for (const q of seqs) for (const o of opts) nextSeqs.push(q.concat([o]));
      seqs = nextSeqs;
    }
    const alts = seqs.map((q) => {
      let alt = q.length ? q.join(' ') : '%empty';
      if (r.prec) alt += ' %prec ' + r.prec;
      else if (r.markWithoutPrec) alt += ' %prec ' + noPrec;
      if (actions && keys[index] >= 0) alt += ` { vx_reduce(${keys[index]}); }`;
      return alt;
    });
    out.push(`${r.lhs}\n    : ${alts.join('\n    | ')}\n    ;`);
  });
  return out.join('\n') + '\n';
}

// Whether some nonterminal derives itself (A =>+ A): an edge A -> B for every
// rule A ::= x B y whose x and y can both derive the empty string, and a
// cycle among the edges. An LR parser of such a grammar (which always has
// conflicts) can reduce in a circle for ever on some inputs; Bison's does too.
function isCyclic(g) {
  const nullable = new Set();
  const isNullable = (s) => typeof s === 'string' && nullable.has(s);
  for (let changed = true; changed;) {
    changed = false;
    for (const r of g.rules) {
      if (!nullable.has(r.lhs) && r.rhs.every(isNullable)) {
        nullable.add(r.lhs);
        changed = true;
      }
    }
  }
  const edges = new Map();
  for (const r of g.rules) {
    r.rhs.forEach((s, i) => {
      if (typeof s !== 'string' || !g.byLhs.has(s)) return;
      if (r.rhs.every((x, j) => j === i || isNullable(x))) {
        if (!edges.has(r.lhs)) edges.set(r.lhs, new Set());
        edges.get(r.lhs).add(s);
      }
    });
  }
  const state = new Map();  // 1: on the path, 2: done
  const visit = (n) => {
    if (state.get(n) === 1) return true;
    if (state.get(n) === 2) return false;
    state.set(n, 1);
    for (const m of edges.get(n) || []) if (visit(m)) return true;
    state.set(n, 2);
    return false;
  };
  return [...edges.keys()].some(visit);
}

module.exports = { readGrammar, toBison, tokenize, preprocess, isCyclic, ruleText, ruleKeys };
