s ::= a B C.
s ::= b B D.
a ::= X.
b ::= X.
