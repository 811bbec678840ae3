// JSON for Vesk, fed pre-tokenized: STRING and NUMBER carry their decoded
// values. The actions build the same value JSON.parse returns, as those of
// json.jison do.
%name JsonParser
// Nesting is limited only by memory, as with the other tools.
%stack_size 0

document(D) ::= value(D).
value(A) ::= object(A).
value(A) ::= array(A).
value(A) ::= STRING(A).
value(A) ::= NUMBER(A).
value(A) ::= TRUE.                              { A = true; }
value(A) ::= FALSE.                             { A = false; }
value(A) ::= NULL.                              { A = null; }
object(A) ::= LBRACE RBRACE.                    { A = {}; }
object(A) ::= LBRACE members(M) RBRACE.         { A = M; }
members(A) ::= STRING(K) COLON value(V).        { A = {}; A[K] = V; }
members(A) ::= members(A) COMMA STRING(K) COLON value(V). { A[K] = V; }
array(A) ::= LBRACKET RBRACKET.                 { A = []; }
array(A) ::= LBRACKET elements(E) RBRACKET.     { A = E; }
elements(A) ::= value(V).                       { A = [V]; }
elements(A) ::= elements(A) COMMA value(V).     { A.push(V); }
