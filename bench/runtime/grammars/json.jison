/* JSON for Jison, fed pre-tokenized: STRING and NUMBER carry their decoded
   values. The actions build the same value JSON.parse returns. */
%token STRING NUMBER TRUE FALSE NULL LBRACE RBRACE LBRACKET RBRACKET COLON COMMA
%start text
%%
text
    : value { return $1; }
    ;
value
    : STRING
    | NUMBER
    | TRUE { $$ = true; }
    | FALSE { $$ = false; }
    | NULL { $$ = null; }
    | object
    | array
    ;
object
    : LBRACE RBRACE { $$ = {}; }
    | LBRACE members RBRACE { $$ = $2; }
    ;
members
    : STRING COLON value { $$ = {}; $$[$1] = $3; }
    | members COMMA STRING COLON value { $$ = $1; $1[$3] = $5; }
    ;
array
    : LBRACKET RBRACKET { $$ = []; }
    | LBRACKET elements RBRACKET { $$ = $2; }
    ;
elements
    : value { $$ = [$1]; }
    | elements COMMA value { $$ = $1; $1.push($3); }
    ;
