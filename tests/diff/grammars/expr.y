// Expressions: every kind of precedence level, a prefix operator with a
// precedence mark, calls with argument lists, and a rule whose first
// precedence symbol is not its last terminal.
%left OROR.
%left ANDAND.
%nonassoc EQ NE.
%nonassoc LT GT.
%left PLUS MINUS.
%left TIMES DIVIDE MOD.
%right POW.
%right NOT.
%nonassoc UMINUS.
%left QUESTION.
program ::= stmts.
stmts ::= stmts stmt.
stmts ::= .
stmt ::= expr SEMI.
stmt ::= ID ASSIGN expr SEMI.
expr ::= expr OROR expr.
expr ::= expr ANDAND expr.
expr ::= expr EQ expr.
expr ::= expr NE expr.
expr ::= expr LT expr.
expr ::= expr GT expr.
expr ::= expr PLUS expr.
expr ::= expr MINUS expr.
expr ::= expr TIMES expr.
expr ::= expr DIVIDE expr.
expr ::= expr MOD expr.
expr ::= expr POW expr.
expr ::= NOT expr.
expr ::= MINUS expr. [UMINUS]
expr ::= expr QUESTION expr COLON expr.
expr ::= LP expr RP.
expr ::= ID LP args RP.
expr ::= ID LP RP.
expr ::= ID.
expr ::= NUM.
args ::= expr.
args ::= args COMMA expr.
