// Nullable symbols everywhere: optional parts in a row, empty lists, chains
// of unit rules ending in a nullable symbol, and nonterminals whose every
// rule is empty or nullable.
file ::= header decls trailer.
header ::= opt_a opt_b opt_c.
header ::= HEADER opt_c.
opt_a ::= .
opt_a ::= A.
opt_b ::= .
opt_b ::= B opt_a.
opt_c ::= .
opt_c ::= C opt_b.
decls ::= .
decls ::= decls decl.
decl ::= u1 SEMI.
decl ::= KW opt_a opt_b SEMI.
u1 ::= u2.
u2 ::= u3.
u3 ::= u4.
u4 ::= ID opt_args.
opt_args ::= .
opt_args ::= LP arglist RP.
arglist ::= .
arglist ::= args.
args ::= arg.
args ::= args COMMA arg.
arg ::= opt_a ID.
arg ::= STAR u1.
trailer ::= nothing END nothing.
nothing ::= empty empty2.
empty ::= .
empty2 ::= .
