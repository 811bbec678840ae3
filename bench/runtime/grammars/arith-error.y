// Arithmetic with + - * / and parentheses under a precedence grammar, for
// Vesk. Tokens come pre-tokenized from arrays; NUM carries its value. The
// actions are the benchmark's exact modular arithmetic (see data.js).
// This copy adds a rule with the error symbol, so that the generated parser
// carries error recovery: the valid input must parse just as fast.
%name ArithParser
// Nesting is limited only by memory, as with the other tools.
%stack_size 0
%left PLUS MINUS.
%left TIMES DIVIDE.

program(P) ::= e(P).
e(A) ::= e(A) PLUS e(B).        { A = (A + B) % 1000003; }
e(A) ::= e(A) MINUS e(B).       { A = (A - B + 1000003) % 1000003; }
e(A) ::= e(A) TIMES e(B).       { A = (A * B) % 1000003; }
e(A) ::= e(A) DIVIDE e(B).      { A = B === 0 ? 0 : (A / B) | 0; }
e(A) ::= LPAREN e(B) RPAREN.    { A = B; }
e(A) ::= LPAREN error RPAREN.   { A = 0; }
e(A) ::= NUM(A).
