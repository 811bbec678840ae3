//!gs
%start_symbol missing
x ::= Y.
