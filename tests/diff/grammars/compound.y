// Compound terminals written on right-hand sides and token classes: each
// stands for any one of its members.
%token_class number INT|FLOAT|HEX.
%token_class name ID KEYWORD.
%left PLUS MINUS.
%left TIMES.
top ::= list.
list ::= item.
list ::= list SEMI|COMMA item.
item ::= name EQ|COLON value.
item ::= value.
value ::= value PLUS value.
value ::= value MINUS value.
value ::= value TIMES value.
value ::= number.
value ::= name.
value ::= STR|CHAR.
value ::= LP|LB list RP|RB.
