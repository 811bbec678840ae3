// Beside the shift-reduce conflict of calc.y, reduce-reduce conflicts: a
// number reduces to expr by the earlier rule, so the rule of num is never
// reduced. The parser still computes 10-(4-3).
%name Calc
result(R) ::= expr(E).                 { R = E; }
expr(A) ::= expr(B) MINUS expr(C).     { A = B - C; }
expr(A) ::= NUM(N).                    { A = N; }
expr(A) ::= num(B).                    { A = B; }
num(A) ::= NUM(N).                     { A = N; }
