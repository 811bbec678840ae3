s ::= A e C.
s ::= A f D.
s ::= B e D.
s ::= B f C.
e ::= E.
f ::= E.
