// A small query language:
//
//   SELECT name, order FROM items WHERE order >= 3 AND NOT name LIKE 'x%'
//     ORDER BY name DESC LIMIT 10;
//
// Statements end with ";".  A statement with a syntax error is skipped up to
// its ";" and the next one is read as usual.
//
// The parser reads the text itself (%lexer).  Keywords are names wherever
// the grammar cannot take the keyword: the parser's state chooses between
// the two tokens that match "order", so a column or table may be called
// "order" or "limit".  The words of a hint, HINT( ... ), are taken whatever
// they are (%wildcard).  A token's value is its text; a number's is the
// number, a string's the text between its quotes.

%name Query

// The extra argument of each parse call: the session of query.js, which
// collects the statements, the errors and the notes.  Action code reaches it
// as this.yyextra.
%extra_argument { session }

// Keywords in any case; where a state takes a keyword and a name alike
// (HINT or a column after SELECT), the keyword wins: its priority says so.
%lexer {
  skip "\s+"
  skip "--[^\n]*"
  SELECT "[Ss][Ee][Ll][Ee][Cc][Tt]" priority 1
  FROM "[Ff][Rr][Oo][Mm]" priority 1
  WHERE "[Ww][Hh][Ee][Rr][Ee]" priority 1
  AND "[Aa][Nn][Dd]" priority 1
  OR "[Oo][Rr]" priority 1
  NOT "[Nn][Oo][Tt]" priority 1
  LIKE "[Ll][Ii][Kk][Ee]" priority 1
  ORDER "[Oo][Rr][Dd][Ee][Rr]" priority 1
  BY "[Bb][Yy]" priority 1
  ASC "[Aa][Ss][Cc]" priority 1
  DESC "[Dd][Ee][Ss][Cc]" priority 1
  LIMIT "[Ll][Ii][Mm][Ii][Tt]" priority 1
  HINT "[Hh][Ii][Nn][Tt]" priority 1
  ID "[A-Za-z_][A-Za-z_0-9]*"
  FLOAT "\d+\.\d+" { return Number(text); }
  INTEGER "\d+" { return Number(text); }
  STRING "'([^']|'')*'" { return text.slice(1, -1).replace(/''/g, "'"); }
  SEMI ';'  COMMA ','  LP '('  RP ')'  STAR '*'
  EQ '='  NE "!=|<>"  LT '<'  LE '<='  GT '>'  GE '>='
}
%wildcard ANY.
%token_class number INTEGER|FLOAT.

%left OR.
%left AND.
%right NOT.

// The message of each state where the parser finds an error is in
// parser.messages.  After a change to the rules: vesk --update-errors parser.y
// this.yytext and this.yylloc are the offending token's text and location.
%error_messages "parser.messages"
%syntax_error {
  this.yyextra.syntaxError(yymajor, this.yytext, this.yylloc, this.errorMessage());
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
  Q = { table: T, columns: C, where: W, order: O, limit: L };
  if (H !== null) Q.hint = H;
}

hint(H) ::= .                          { H = null; }
hint(H) ::= HINT LP words(W) RP.       { H = W.join(' '); }
words(W) ::= .                         { W = []; }
words(W) ::= words(V) ANY(X).          { V.push(X); W = V; }

columns(C) ::= STAR.                   { C = ['*']; }
columns(C) ::= column_list(L).         { C = L; }
column_list(L) ::= ID(X).              { L = [X]; }
column_list(L) ::= column_list(M) COMMA ID(X). { M.push(X); L = M; }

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
cond(A) ::= operand(L) LIKE STRING(P). { A = { op: 'like', left: L, right: { value: P } }; }

operand(A) ::= ID(X).                  { A = { column: X }; }
operand(A) ::= number(N).              { A = { value: N }; }
operand(A) ::= STRING(S).              { A = { value: S }; }

order(O) ::= .                         { O = null; }
order(O) ::= ORDER BY ID(X) direction(D). { O = { column: X, direction: D }; }
direction(D) ::= .                     { D = 'asc'; }
direction(D) ::= ASC.                  { D = 'asc'; }
direction(D) ::= DESC.                 { D = 'desc'; }

limit(L) ::= .                         { L = null; }
limit(L) ::= LIMIT INTEGER(N).         { L = N; }
