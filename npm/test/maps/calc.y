// An action that throws, on line 5: with a source map the stack trace
// names this file and line.
%name Calc
result(R) ::= NUM(N). {
  if (N === 13) throw new Error('unlucky number');
  R = N;
}
