prog ::= stmt.
stmt ::= IF expr THEN stmt.
stmt ::= IF expr THEN stmt ELSE stmt.
stmt ::= OTHER.
expr ::= ID.
