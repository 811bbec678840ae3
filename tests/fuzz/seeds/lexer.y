// A %lexer block with every kind of item: skipped rules, strings, patterns
// with classes, groups and counts, priorities, value code, a mode, an
// external tokenizer; overlapping tokens, repair and location reads.
%name Lex
%lexer {
  external { if (column !== 1) return undefined; return undefined; }
  skip "[ \t\r]+"
  skip "/\*([^*]|\*+[^*/])*\*+/"
  IF 'if'  ELSE 'else' priority 2
  NAME "[a-z_][a-z0-9_]{0,30}" { return text; }
  NUM "\d+(\.\d*)?([eE][+-]?\d{1,3})?|0x[0-9a-fA-F]+" { return Number(text); }
  OPEN '"' { this.begin('str'); }
  SEMI ';'  NL "\n|\u2028"  SYM "[^\s\w\"';]|\u{1F600}"
  mode str {
    CHARS "[^\"\\]+"
    ESC "\\(.|u\{[0-9a-f]+\})" { return text[1] === 'n' ? '\n' : text[1]; }
    CLOSE '"' { this.begin('INITIAL'); }
  }
}
%repair { 0 }
%repair_value NUM { 0 }
prog ::= stmts.
stmts ::= stmts stmt.
stmts ::= .
stmt(S) ::= IF NAME(N) SEMI. { S = @@N; }
stmt ::= ELSE NUM NL.
stmt ::= NAME SYM SEMI.
stmt ::= OPEN parts CLOSE.
parts ::= parts CHARS.
parts ::= parts ESC.
parts ::= .
