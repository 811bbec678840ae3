%error_messages "gram.messages"
s ::= A B.
s ::= C.
