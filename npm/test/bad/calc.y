// A grammar with one error, on line 4: a symbol that cannot begin with a digit.
%name Calc
result(R) ::= NUM(N).   { R = N; }
result(R) ::= 9lives.
