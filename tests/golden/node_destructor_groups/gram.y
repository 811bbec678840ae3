// The default destructor applies to no symbol: every nonterminal has its own.
%default_destructor { unused($$); }
%destructor s { }
%destructor item { release($$); }
%destructor error { release($$); }
s ::= items.
%destructor items { release($$); }
items ::= items item.
items ::= .
item ::= WORD.
item ::= error SEMI.
