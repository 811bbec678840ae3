%left PLUS.
s ::= e.
e ::= e PLUS e.
e ::= NUM.
