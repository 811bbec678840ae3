// Token classes, compounds, fallback and the wildcard.
%token_class number INT|FLOAT.
%token_class word ID/KEYWORD.
%fallback ID IF ELSE WHILE.
%wildcard ANY.
%ifdef NEVER
this ::= is dropped.
%endif
%ifndef NEVER
stmts ::= stmts stmt.
%endif
stmts ::= .
stmt ::= IF LPAREN expr RPAREN stmt ELSE stmt.
stmt ::= WHILE LPAREN expr RPAREN stmt.
stmt ::= expr SEMI.
stmt ::= LBRACE stmts RBRACE.
expr ::= number.
expr ::= word.
expr ::= ID|STRING|CHAR.
expr ::= expr ANY expr.
