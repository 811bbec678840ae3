// A small expression grammar.
%left PLUS.
expr ::= expr PLUS term. { }
expr ::= term.
term ::= NUM|INT. { }
term ::= LP expr RP. [PLUS]
