// The dangling else: one shift-reduce conflict, which both tools settle by
// shifting; and a second if-form whose else is settled by precedence.
%nonassoc THEN.
%nonassoc ELSE2.
prog ::= stmts.
stmts ::= stmts stmt.
stmts ::= .
stmt ::= IF cond stmt.
stmt ::= IF cond stmt ELSE stmt.
stmt ::= WHEN cond stmt. [THEN]
stmt ::= WHEN cond stmt ELSE2 stmt.
stmt ::= LBRACE stmts RBRACE.
stmt ::= X SEMI.
cond ::= LP X RP.
