// Half-written declarations and rules: every line has a mistake.
%left PLUS PLUS.
%right lower.
%type a {int}
%type a {int}
%destructor { free }
%fallback a B.
%wildcard X Y.
%token_class Upper A.
%token_class a B.
%unknown x
%Name x
%5
%name .
a(X ::= B.
a(X) B.
a ::= B(1).
a ::= 1b.
a ::= | B.
a ::= B|c.
a ::= B. [c]
a ::= B. [C
a ::= B. {x} {y}
{ orphan }
[C]
A ::= B.
b(X) ::= C(X) D(X). { X }
b(Y) ::= c. 
c(Z) ::= C(Z) D(W). { /*Z-overwrites-W*/ W }
