// A JavaScript-like token set for the lexing benchmark: identifiers,
// keywords, numbers, strings, comments and punctuation.  The rules take any
// sequence of tokens and do nothing with them.
%lexer {
  skip "[ \t\r\n]+"
  skip "//[^\n]*"
  skip "/\*([^*]|\*+[^*/])*\*+/"
  FUNCTION 'function' priority 1  RETURN 'return' priority 1  IF 'if' priority 1
  ELSE 'else' priority 1  VAR 'var' priority 1  CONST 'const' priority 1
  NAME "[A-Za-z_$][\w$]*"
  NUMBER "(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?|0x[0-9a-fA-F]+"
  STRING "\"([^\"\\\n]|\\.)*\"|'([^'\\\n]|\\.)*'"
  PUNCT "[{}()\[\];,.<>+\-*/%=!&|?:]|==|===|!=|!==|<=|>=|&&|\|\||=>|\+\+|--|\+=|-="
}
prog ::= toks.
toks ::= .
toks ::= toks tok.
tok ::= FUNCTION.
tok ::= RETURN.
tok ::= IF.
tok ::= ELSE.
tok ::= VAR.
tok ::= CONST.
tok ::= NAME.
tok ::= NUMBER.
tok ::= STRING.
tok ::= PUNCT.
