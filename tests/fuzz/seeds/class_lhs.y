%token_class item A.
prog ::= item.
item ::= X.
