// A small query language:
//
//   SELECT name, order FROM items WHERE order >= 3 AND NOT name LIKE 'x%'
//     ORDER BY name DESC LIMIT 10;
//
// Statements end with ";".  A statement with a syntax error is skipped up to
// its ";" and the next one is read as usual.
//
// Keywords fall back to identifiers (%fallback), so a column or table may be
// called "order" or "limit" wherever a keyword would make no sense.  The
// words of a hint, HINT( ... ), are taken whatever they are (%wildcard).
// Every token value is an object { text, offset, value }.

%name Query

// The extra argument of each parse call: the session of query.js, which
// collects the statements, the errors and the notes.  Action code reaches it
// as this.yyextra.
%extra_argument { session }

%fallback ID SELECT FROM WHERE AND OR NOT LIKE ORDER BY ASC DESC LIMIT HINT.
%wildcard ANY.
%token_class number INTEGER|FLOAT.

%left OR.
%left AND.
%right NOT.

// The message of each state where the parser finds an error is in
// parser.messages.  After a change to the rules: vesk --update-errors parser.y
%error_messages "parser.messages"
%syntax_error {
  this.yyextra.syntaxError(yymajor, TOKEN, this.errorMessage());
}

// Partial results thrown away by error recovery are noted, so that the
// session can say what a skipped statement had.
%destructor cond { this.yyextra.note('dropped condition ' + JSON.stringify($$)); }
%destructor column_list { this.yyextra.note('dropped columns ' + $$.join(', ')); }

program ::= statements.
statements ::= .
statements ::= statements statement.

statement ::= SEMI.
statement ::= query(Q) SEMI.          { this.yyextra.statements.push(Q); }
statement ::= error SEMI.             { this.yyerrok(); }

query(Q) ::= SELECT hint(H) columns(C) FROM ID(T) where(W) order(O) limit(L). {
  Q = { table: T.text, columns: C, where: W, order: O, limit: L };
  if (H !== null) Q.hint = H;
}

hint(H) ::= .                          { H = null; }
hint(H) ::= HINT LP words(W) RP.       { H = W.join(' '); }
words(W) ::= .                         { W = []; }
words(W) ::= words(V) ANY(X).          { V.push(X.text); W = V; }

columns(C) ::= STAR.                   { C = ['*']; }
columns(C) ::= column_list(L).         { C = L; }
column_list(L) ::= ID(X).              { L = [X.text]; }
column_list(L) ::= column_list(M) COMMA ID(X). { M.push(X.text); L = M; }

where(W) ::= .                         { W = null; }
where(W) ::= WHERE cond(C).            { W = C; }

cond(A) ::= cond(B) AND cond(C).       { A = { and: [B, C] }; }
cond(A) ::= cond(B) OR cond(C).        { A = { or: [B, C] }; }
cond(A) ::= NOT cond(B).               { A = { not: B }; }
cond(A) ::= LP cond(B) RP.             { A = B; }
// One position for six comparison tokens; @OP is the code of the one read.
cond(A) ::= operand(L) EQ|NE|LT|LE|GT|GE(OP) operand(R). {
  A = { op: this.yyextra.comparison(@OP), left: L, right: R };
}
cond(A) ::= operand(L) LIKE STRING(P). { A = { op: 'like', left: L, right: { value: P.value } }; }

operand(A) ::= ID(X).                  { A = { column: X.text }; }
operand(A) ::= number(N).              { A = { value: N.value }; }
operand(A) ::= STRING(S).              { A = { value: S.value }; }

order(O) ::= .                         { O = null; }
order(O) ::= ORDER BY ID(X) direction(D). { O = { column: X.text, direction: D }; }
direction(D) ::= .                     { D = 'asc'; }
direction(D) ::= ASC.                  { D = 'asc'; }
direction(D) ::= DESC.                 { D = 'desc'; }

limit(L) ::= .                         { L = null; }
limit(L) ::= LIMIT INTEGER(N).         { L = N.value; }
