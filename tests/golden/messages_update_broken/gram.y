%error_messages "gram.messages"
s ::= A b.
