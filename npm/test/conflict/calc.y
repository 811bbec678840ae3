// Subtraction without a precedence: one shift-reduce conflict, which the
// generator resolves by shifting, so 10-4-3 groups as 10-(4-3).
%name Calc
result(R) ::= expr(E).                 { R = E; }
expr(A) ::= expr(B) MINUS expr(C).     { A = B - C; }
expr(A) ::= NUM(N).                    { A = N; }
