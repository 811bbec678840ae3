// A JSON-like language: nested values, lists with separators, empty lists.
json ::= value.
value ::= object.
value ::= array.
value ::= STRING.
value ::= NUMBER.
value ::= TRUE.
value ::= FALSE.
value ::= NULLV.
object ::= LBRACE RBRACE.
object ::= LBRACE members RBRACE.
members ::= pair.
members ::= members COMMA pair.
pair ::= STRING COLON value.
array ::= LBRACKET RBRACKET.
array ::= LBRACKET elements RBRACKET.
elements ::= value.
elements ::= elements COMMA value.
