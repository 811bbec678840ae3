// A non-associative operator in a state that also reduces by another rule:
// after "e EQ e" inside brackets the parser may reduce f on any closing
// bracket, e on EQ, or shift EQ; %nonassoc turns the shift into an error
// and leaves the reduce of e on EQ, which must not hide the error.
%nonassoc EQ.
s ::= e.
s ::= LB f RB.
s ::= LP f RP.
s ::= LC f RC.
f ::= e EQ e.
e ::= e EQ e.
e ::= ID.
