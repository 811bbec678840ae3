// A calculator over tokens: the app that each bundler builds.
%name Calc
%left PLUS MINUS.
%left TIMES.
result(R) ::= expr(E).                 { R = E; }
expr(A) ::= expr(B) PLUS expr(C).      { A = B + C; }
expr(A) ::= expr(B) MINUS expr(C).     { A = B - C; }
expr(A) ::= expr(B) TIMES expr(C).     { A = B * C; }
expr(A) ::= LPAREN expr(B) RPAREN.     { A = B; }
expr(A) ::= NUM(N).                    { A = N; }
