// LALR(1) but not SLR(1): the follow set of r holds EQ, the lookahead of the
// reduction r ::= l in the state after ID does not.
start ::= stmts.
stmts ::= stmt.
stmts ::= stmts SEMI stmt.
stmt ::= l EQ r.
stmt ::= r.
l ::= STAR r.
l ::= ID.
r ::= l.
