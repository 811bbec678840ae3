// Read without errors, but every rule misuses its labels, so the errors come
// from translating the code.
%type a {int}
%type b {string}
%type c { int }
%token_type {int}
%default_destructor { drop($$); }
s ::= a d e f.
a(A) ::= b(A) X.
b(B) ::= Y(C) Z(C). { B = C; }
b(D) ::= W.
c(E) ::= a(F) b(E). { E = F; }
d(G) ::= a(H). { /*G-overwrites-H*/ G = H; }
e(I) ::= c(J) Y. { I = @J; }
f ::= c(K) b.
