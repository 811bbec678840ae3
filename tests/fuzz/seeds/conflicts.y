// Ambiguities: shift-reduce, reduce-reduce, unreachable and unused symbols.
s ::= e.
e ::= e PLUS e.
e ::= e TIMES e.
e ::= ID.
e ::= f.
f ::= ID.
g ::= H.
h ::= h.
s ::= IF e s.
s ::= IF e s ELSE s.
