// Right recursion and nesting: the stack grows with the input.
top ::= items.
items ::= item items.
items ::= .
item ::= LP items RP.
item ::= ATOM.
item ::= QUOTE item.
item ::= LB tail.
tail ::= RB.
tail ::= item tail.
